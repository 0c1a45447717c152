/*
 * Simulates a materials-testing unit for tests. TensionSpecimen and PressSpecimen turn test time
 * into a force and crosshead row: a piecewise stress-strain curve for a round bar, a crushing
 * cylinder or a bent bar, each with a short force fall after the break. SimStation serves register
 * blocks through a serial unit and, when a port is given, a UDP unit. Requests from either unit
 * reach OnRequest, which moves the phase (idle, running, paused, held) under mutex_. The ticker
 * thread then samples NowLocked every tick and pushes the row over UDP. ParseSimCommandLine fills
 * the station's Options from the arguments.
 */
#include "support/sim_station.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <numbers>
#include <system_error>
#include <utility>

#include "link/devicecommands.h"
#include "link/registerimage.h"

namespace testsupport {

namespace {

using R = RegisterImage;

// Added in NowLocked as a uniform offset in [-0.004, 0.004) kN, at rest as well, so an idle
// reading is never a flat zero.
constexpr double kNoiseKn = 0.004;  // a load cell's few newtons either way
// Run sleeps this long after each tick's work, so the real rate is a little under 200 a second.
constexpr int kTickMs = 5;          // 200 pushed samples a second, as the unit sends them

// Full scales and force protection as a 100 kN machine reports them; the
// crosshead's stroke takes the bend's travel.
constexpr float kFullScale[3] = {100.0f, 300.0f, 25.0f};
// Written as a float into the setpoints block at kProtection1 by FillRegisters.
constexpr float kForceProtection = 100.0f;

// Gives exactly `digits` decimals with no exponent; for example Fixed(3.14159, 2) gives "3.14".
std::string Fixed(double value, int digits) {
    char text[64];
    const auto r = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, digits);
    return {text, r.ptr};
}

// A whole argument as a finite number; nothing else around it.
std::optional<double> NumberOf(std::string_view text) {
    double v = 0.0;
    // from_chars takes no leading spaces or '+', and trailing text such as "12x" leaves ptr short
    // of the end; "inf" and "nan" parse but fail the isfinite check.
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

}  // namespace

// ---------------------------------------------------------------- the specimen

double TensionSpecimen::Area() const {
    // Diameter in mm gives mm²; Stress in N/mm² times this, divided by 1000, gives kN throughout.
    return std::numbers::pi * diameter * diameter / 4.0;
}

double TensionSpecimen::Stress(double e) const {
    const double kneeStrain = knee / modulus;
    // A slope falling linearly from the modulus to 0 over width w gains modulus·w/2 of stress, so
    // w = 2(upperYield − knee)/modulus; e.g. modulus 200000, knee 300, upperYield 340 give
    // kneeStrain 0.0015 and peak 0.0019.
    const double peak = kneeStrain + 2.0 * (upperYield - knee) / modulus;
    // Negative strain reads as zero stress; up to the knee the curve is purely elastic.
    if (e <= kneeStrain) return modulus * std::max(e, 0.0);
    if (e <= peak) {
        // The slope falls evenly from the modulus to 0 at the upper yield point.
        const double d = e - kneeStrain;
        return knee + modulus * d - modulus * d * d / (2.0 * (peak - kneeStrain));
    }
    // After the peak the stress falls linearly to lowerYield over yieldDrop of strain, then holds
    // flat up to plateauEnd.
    if (e <= peak + yieldDrop)
        return upperYield - (upperYield - lowerYield) * (e - peak) / yieldDrop;
    if (e <= plateauEnd) return lowerYield;
    if (e <= uniformStrain) {
        const double x = (e - plateauEnd) / (uniformStrain - plateauEnd);
        // x runs 0 to 1 over the hardening range: at 0 the stress is lowerYield and at 1 it is
        // strength, reached with zero slope when the exponent is above 1.
        return lowerYield + (strength - lowerYield) * (1.0 - std::pow(1.0 - x, hardeningExponent));
    }
    if (e <= fractureStrain) {
        const double y = (e - uniformStrain) / (fractureStrain - uniformStrain);
        // Necking: stress leaves strength with zero slope and falls quadratically to
        // fractureStress at fractureStrain.
        return strength - (strength - fractureStress) * y * y;
    }
    return fractureStress;
}

double TensionSpecimen::Crosshead(double strain) const {
    // Crosshead travel is the specimen's elongation plus the machine's own stretch, the force in
    // kN times compliance.
    return strain * gauge + Stress(strain) * Area() / 1000.0 * compliance;
}

double TensionSpecimen::CrossheadAt(double t) const {
    // The negated test also turns NaN and negative times into 0.
    if (!(t > 0.0)) return 0.0;
    const double slowEnd = Crosshead(slowStrain);
    // Two constant rates: one up to the reading at slowStrain by slowTime, then one that reaches
    // the fracture reading exactly at duration and stops there.
    if (t <= slowTime) return slowEnd * t / slowTime;
    const double fractureAt = Crosshead(fractureStrain);
    const double fast = (fractureAt - slowEnd) / (duration - slowTime);
    return std::min(slowEnd + fast * (t - slowTime), fractureAt);
}

double TensionSpecimen::StrainAt(double t) const {
    // Past the upper yield point the crosshead would have to go back to follow
    // the falling force: the specimen jumps ahead instead, to where the
    // crosshead reading reaches that of the peak again. So the strain is the
    // furthest one whose crosshead reading, and every one before, stays
    // within the crosshead's position.
    const double kneeStrain = knee / modulus;
    const double peak = kneeStrain + 2.0 * (upperYield - knee) / modulus;
    const double peakReading = Crosshead(peak);
    const auto reading = [&](double e) {
        return e <= peak ? Crosshead(e) : std::max(peakReading, Crosshead(e));
    };
    const double x = CrossheadAt(t);
    double lo = 0.0;
    double hi = fractureStrain;
    // Once the crosshead has passed the fracture reading, the strain is simply fractureStrain.
    if (reading(hi) <= x) return hi;
    // 80 halvings shrink the bracket far below double precision; lo always stays at a strain whose
    // reading is within x.
    for (int i = 0; i < 80; ++i) {
        const double mid = 0.5 * (lo + hi);
        (reading(mid) <= x ? lo : hi) = mid;
    }
    return lo;
}

// Rm times the initial area, in kN.
double TensionSpecimen::MaxForce() const {
    return strength * Area() / 1000.0;
}

// Row fields: time, force in kN, crosshead, and extension over the gauge length from the strain.
CurveRow TensionSpecimen::At(double t) const {
    const auto intact = [this](double time) {
        const double e = StrainAt(time);
        return CurveRow{time, Stress(e) * Area() / 1000.0, CrossheadAt(time), e * gauge};
    };
    if (t <= duration) return intact(t);
    // Broken: the crosshead stays where it was, the force falls to almost nothing.
    CurveRow row = intact(duration);
    // The force moves linearly toward restFraction of the break force over breakTime; e.g. 30 kN
    // with restFraction 0.02 is 15.3 kN halfway through and 0.6 kN after.
    const double rest = restFraction * row.force;
    const double fall = std::min((t - duration) / breakTime, 1.0);
    row.force += (rest - row.force) * fall;
    row.time = t;
    return row;
}

// ---------------------------------------------------------------- pressing

PressSpecimen PressSpecimen::Compression() {
    PressSpecimen s;
    s.kind = Kind::kCompression;
    // Travel 2.5 over 20 s, reaching 55 kN at full travel.
    s.travel = 2.5;
    s.duration = 20.0;
    s.force = 55.0;
    return s;
}

PressSpecimen PressSpecimen::Bend() {
    PressSpecimen s;
    s.kind = Kind::kBend;
    // The mandrel travels 150 over 60 s; knee 0.6 is the exponential's length scale and hardening
    // adds 0.02 kN per unit of travel.
    s.travel = 150.0;
    s.duration = 60.0;
    s.force = 12.0;
    s.knee = 0.6;
    s.hardening = 0.02;
    return s;
}

double PressSpecimen::Force(double crosshead) const {
    // Clamping holds the force at its full-travel value once the crosshead is past travel.
    const double x = std::clamp(crosshead, 0.0, travel);
    if (kind == Kind::kCompression) {
        // Steepest at first, flat at the maximum, where the cylinder cracks.
        const double r = 1.0 - x / travel;
        // r goes from 1 to 0, so the slope is largest at the start and zero at full travel; at
        // 1.25 of 2.5, r = 0.5 and force = 55·0.75 = 41.25.
        return force * (1.0 - r * r);
    }
    // Saturates near force within a few knees, plus the linear part; at 150 this gives 12 + 3 = 15
    // kN.
    return force * (1.0 - std::exp(-x / knee)) + hardening * x;
}

double PressSpecimen::CrossheadAt(double t) const {
    if (!(t > 0.0)) return 0.0;
    // Constant speed travel/duration, held at travel afterwards.
    return std::min(travel * t / duration, travel);
}

CurveRow PressSpecimen::At(double t) const {
    const double x = CrossheadAt(t);
    // Pressing has no extensometer, so extension stays 0.
    CurveRow row{t, Force(x), x, 0.0};
    if (t <= duration) return row;
    // Given way: the crosshead stays, the force falls to almost nothing.
    const double rest = restFraction * row.force;
    const double fall = std::min((t - duration) / breakTime, 1.0);
    row.force += (rest - row.force) * fall;
    return row;
}

// ---------------------------------------------------------------- the station

SimStation::SimStation(Options options) : options_(options), noise_(options.noiseSeed) {
    // A free port picked at 65535 leaves none above for the pushed samples.
    for (int attempt = 0; attempt < 5 && options_.udpPort != kNoUdp && !udp_; ++attempt) {
        udp_ = std::make_unique<SimulatedUdpUnit>(options_.udpPort);
        if (!udp_->IsOpen() || udp_->Port() >= 65535) udp_.reset();
    }
    // Runs after the UDP unit exists so both units get the same blocks.
    FillRegisters();
    serial_.KeepRequests(options_.keepRequests);
    // The serial unit asks Now for live values itself; the UDP unit's live block is written by Run
    // instead.
    serial_.SetLiveSource([this] { return Now(); }, kForceInput, kDisplacementInput);
    serial_.SetRequestObserver(
        [this](int code, const std::vector<std::uint8_t>& data) { OnRequest(code, data); });
    if (udp_) {
        udp_->KeepRequests(options_.keepRequests);
        udp_->SetCurve({}, kForceInput, kDisplacementInput);
        udp_->SetRequestObserver(
            [this](int code, const std::vector<std::uint8_t>& data) { OnRequest(code, data); });
    }
    // Started last, once everything Run touches is in place.
    ticker_ = std::jthread([this](std::stop_token stop) { Run(stop); });
}

SimStation::~SimStation() {
    Stop();
}

void SimStation::Stop() {
    // The ticker is joined before the units stop, so Run no longer sends through them.
    if (ticker_.joinable()) {
        ticker_.request_stop();
        ticker_.join();
    }
    serial_.Stop();
    if (udp_) udp_->Stop();
}

void SimStation::FillRegisters() {
    for (int c = 0; c < 3; ++c) {
        // Channel blocks are zero apart from the full scale, copied as a raw float; channels 1 to
        // 3 use consecutive codes from kReadChannelFirst.
        std::vector<std::uint8_t> channel(R::Length(R::ChannelBlock(c + 1)), 0);
        std::memcpy(channel.data() + R::kChannelFullScale, &kFullScale[c], sizeof(float));
        serial_.SetBlock(device_code::kReadChannelFirst + c, channel);
        if (udp_) udp_->SetBlock(device_code::kReadChannelFirst + c, channel);
    }
    std::vector<std::uint8_t> setpoints(R::Length(R::kSetpoints), 0);
    std::memcpy(setpoints.data() + R::kProtection1, &kForceProtection, sizeof(float));
    serial_.SetBlock(device_code::kReadSetpoints, setpoints);
    if (udp_) udp_->SetBlock(device_code::kReadSetpoints, setpoints);
}

int SimStation::UdpPort() const {
    // kNoUdp when no UDP unit could be opened.
    return udp_ ? udp_->Port() : kNoUdp;
}

std::vector<std::string> SimStation::Banner() const {
    const TensionSpecimen& s = specimen_;
    std::vector<std::string> lines;
    // The first line is a plain assignment; the lines starting with '#' are notes, and the rest
    // are the specimen's expected results.
    lines.push_back("UTM_SERIAL_PORTS=" + DevicePath());
    if (udp_) {
        lines.push_back("# a UDP unit as well at 127.0.0.1:" + std::to_string(UdpPort()) +
                        ", pushing samples to port " + std::to_string(UdpPort() + 1) +
                        "; the station tries it when UTM_SERIAL_PORTS is empty");
    }
    // Without them the station reads force and crosshead from one input,
    // shows neither channel and never sees the break.
    lines.push_back(
        "# the station's Config.INI needs this unit's inputs and channels and the on-screen "
        "keyboard: utm-sim --ini FILE writes them");
    lines.push_back("# round specimen d0=" + Fixed(s.diameter, 1) +
                    " mm, S0=" + Fixed(s.Area(), 2) + " mm², l0=" + Fixed(s.gauge, 1) +
                    " mm; break after " + Fixed(s.duration, 1) + " s of test time, replayed at " +
                    Fixed(options_.speed, 2) + "x");
    lines.push_back("ReH=" + Fixed(s.upperYield, 1) + " N/mm²");
    lines.push_back("ReL=" + Fixed(s.lowerYield, 1) + " N/mm²");
    lines.push_back("Rm=" + Fixed(s.strength, 1) + " N/mm²");
    lines.push_back("Fmax=" + Fixed(s.MaxForce(), 3) + " kN");
    // Elongation at break in percent, from fractureStrain.
    lines.push_back("A=" + Fixed(100.0 * s.fractureStrain, 1) + " %");
    // Pressing: the zone "Сжат/Изгиб"; the control channel picks the specimen.
    const PressSpecimen& c = compression_;
    lines.push_back("# compression (force control): a cast-iron cylinder crushed after " +
                    Fixed(c.duration, 1) + " s, Fmax=" + Fixed(c.MaxForce(), 3) + " kN");
    const PressSpecimen& b = bend_;
    lines.push_back("# bend (crosshead control): the mandrel goes " + Fixed(b.travel, 0) +
                    " mm down in " + Fixed(b.duration, 1) + " s at about " + Fixed(b.force, 0) +
                    " kN, then the bar slips through the supports");
    return lines;
}

std::vector<platform::IniFile::Entry> SimStation::StationSettings() const {
    // Each entry is section, key and value; sections 4 and 7 hold inputs, outputs and interface
    // settings, and 11 to 13 hold one per channel.
    std::vector<platform::IniFile::Entry> entries = {
        {"4", "Канал нагрузка 1", std::to_string(kForceInput)},
        {"4", "Канал перемещения 1", std::to_string(kDisplacementInput)},
        // The same sensors press: the station reads them with the sign turned.
        {"4", "Канал нагрузка 2", std::to_string(kForceInput)},
        {"4", "Канал перемещения 2", std::to_string(kDisplacementInput)},
        // The zone valves: without them the zone is not the operator's to choose.
        {"4", "Выход Зона Растяжения", std::to_string(kTensionZoneOutput)},
        {"4", "Выход Зона Сжатия", std::to_string(kCompressionZoneOutput)},
        // A touch panel has no keyboard but the one on the screen.
        {"7", "Использовать Вирт. клавиатуру", "1"},
    };
    // The channels as the unit reports them: force, crosshead, and no
    // extensometer. A missing name or unit would read empty.
    struct Channel {
        const char* name;
        const char* unit;
        const char* speedUnit;
        const char* breakPercent;
        bool used;
    };
    const Channel channels[3] = {
        {"F", "кН", "кН/c", "50", true},
        {"L", "мм", "мм/мин", "0", true},
        {"E", "мм", "мм/мин", "0", false},
    };
    for (int c = 0; c < 3; ++c) {
        const Channel& ch = channels[c];
        // Channel c goes to section 11 + c, so F, L and E go to 11, 12 and 13.
        const std::string section = std::to_string(11 + c);
        entries.push_back({section, "Использовать канал(0-откл)", ch.used ? "1" : "0"});
        entries.push_back({section, "Название канала", ch.name});
        entries.push_back({section, "Единица измерения", ch.unit});
        entries.push_back({section, "Единица измерения скорости", ch.speedUnit});
        entries.push_back({section, "Максимальный параметр измерения", Fixed(kFullScale[c], 0)});
        entries.push_back({section, "Конец испытания, % от максимума", ch.breakPercent});
        // Without a limit the channel keeps no speed but 0.
        entries.push_back({section, "Предел скорости", Fixed(kSpeedLimit[c], 0)});
        entries.push_back({section, "Уставка (0-ОТКЛ)", "0"});
    }
    // The address is written only when a UDP unit is open, so a serial-only run leaves the file's
    // IP entries as they were.
    if (udp_) {
        entries.push_back({"7", "IP", "127.0.0.1"});
        entries.push_back({"7", "IP_Порт", std::to_string(UdpPort())});
    }
    return entries;
}

bool SimStation::WriteStationSettings(const std::string& iniPath) const {
    // Returns whatever WriteAll reports.
    return platform::IniFile(iniPath).WriteAll(StationSettings());
}

double SimStation::UnitTime() const {
    // Wall time since origin_ scaled by the replay speed; at speed 2, three real seconds are six
    // unit seconds.
    return options_.speed * std::chrono::duration<double>(Clock::now() - origin_).count();
}

double SimStation::TestTimeLocked() const {
    // testBase_ holds test time frozen at the last pause or hold. Paused at 4 s, resumed at unit
    // time 10, at unit time 12.5 this gives 6.5. The caller must hold mutex_.
    return phase_ == Phase::kRunning ? testBase_ + (UnitTime() - runSince_) : testBase_;
}

SimStation::Phase SimStation::CurrentPhase() const {
    std::lock_guard lock(mutex_);
    return phase_;
}

double SimStation::TestTime() const {
    std::lock_guard lock(mutex_);
    return TestTimeLocked();
}

int SimStation::TestsStarted() const {
    std::lock_guard lock(mutex_);
    return testsStarted_;
}

bool SimStation::Silent() const {
    std::lock_guard lock(mutex_);
    return silent_;
}

CurveRow SimStation::Now() const {
    // Now and the other getters lock; the *Locked versions expect the lock to be held already.
    std::lock_guard lock(mutex_);
    return NowLocked();
}

SimStation::Replay SimStation::CurrentReplay() const {
    std::lock_guard lock(mutex_);
    return replay_;
}

CurveRow SimStation::NowLocked() const {
    CurveRow row;
    // At rest only the noise is added to the default row, so force reads near zero.
    if (phase_ != Phase::kIdle) {
        const double t = TestTimeLocked();
        if (replay_ == Replay::kTension) {
            row = specimen_.At(t);
        } else {
            row = (replay_ == Replay::kBend ? bend_ : compression_).At(t);
            // One load cell and one crosshead sensor: pressing reads negative.
            row.force = -row.force;
            row.displacement = -row.displacement;
        }
    }
    // splitmix64: the same noise on every machine.
    std::uint64_t z = (noise_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The top 53 bits of the mixed value are scaled into [0, 1), then into the noise band.
    const double u = static_cast<double>(z >> 11) / 9007199254740992.0;  // [0, 1)
    row.force += kNoiseKn * (2.0 * u - 1.0);
    // The row carries unit time, which keeps running while idle or paused, unlike test time.
    row.time = UnitTime();
    return row;
}

// Called by either unit for each request. State changes under mutex_, and the pump display is
// updated only after the lock is released.
void SimStation::OnRequest(int code, const std::vector<std::uint8_t>& data) {
    std::optional<bool> pump;
    {
        std::lock_guard lock(mutex_);
        // A pulled cable: nothing the station sends reaches the unit.
        if (silent_) return;
        const auto halt = [this] {
            // Only a running or paused test is held; its test time is frozen into testBase_.
            if (phase_ != Phase::kRunning && phase_ != Phase::kPaused) return;
            testBase_ = TestTimeLocked();
            phase_ = Phase::kHeld;
            motionSpeed_ = 0.0f;
        };
        switch (code) {
            case device_code::kMotion:
                // A motion block too short for the speed is ignored, keeping the last speed and
                // mode.
                if (data.size() >= R::kMotionSpeed + sizeof(float)) {
                    std::memcpy(&motionSpeed_, data.data() + R::kMotionSpeed, sizeof(float));
                    motionMode_ = data[R::kMotionMode];
                }
                break;
            case device_code::kStartMode:
                // The station sends the motion block and then the start: with a
                // speed it starts or goes on, without one it pauses.
                if (motionSpeed_ == 0.0f) {
                    if (phase_ == Phase::kRunning) {
                        testBase_ = TestTimeLocked();
                        phase_ = Phase::kPaused;
                    }
                } else if (phase_ != Phase::kRunning) {
                    if (phase_ != Phase::kPaused) {
                        // Up pulls; down presses, as the control channel says.
                        if (motionSpeed_ > 0.0f)
                            replay_ = Replay::kTension;
                        else
                            replay_ = motionMode_ == 0 ? Replay::kCompression : Replay::kBend;
                        testBase_ = 0.0;
                        // A new test re-arms the silence schedule in Run.
                        ++testsStarted_;
                        silencedThisTest_ = false;
                    }
                    runSince_ = UnitTime();
                    phase_ = Phase::kRunning;
                }
                break;
            case device_code::kStopMotion:
                halt();
                break;
            case device_code::kKey:
                if (data.empty()) break;
                if (data[0] == key_code::kStop || data[0] == key_code::kDriveStop) halt();
                if (data[0] == key_code::kPumpOn) pump = true;
                if (data[0] == key_code::kPumpOff) pump = false;
                break;
            default:
                break;
        }
    }
    // Only pump keys set `pump`, so other requests leave the status block alone.
    if (pump) ShowPump(*pump);
}

void SimStation::ShowPump(bool on) {
    // Works on a copy of the status block; if it is too short to hold the pump byte, nothing
    // changes.
    std::vector<std::uint8_t> status = serial_.Block(device_code::kStatus);
    if (status.size() > R::kStatusPump) {
        status[R::kStatusPump] = on ? 1 : 0;
        serial_.SetBlock(device_code::kStatus, status);
        if (udp_) udp_->SetBlock(device_code::kStatus, status);
    }
}

void SimStation::SetUnitsSilent(bool silent) {
    serial_.SetSilent(silent);
    if (udp_) udp_->SetSilent(silent);
}

void SimStation::Run(std::stop_token stop) {
    std::optional<bool> shownSilent;
    // Each tick applies the silence schedule, samples under the lock, then talks to the units
    // outside it.
    while (!stop.stop_requested()) {
        CurveRow row;
        bool silent = false;
        {
            std::lock_guard lock(mutex_);
            // The schedule runs only while running, so a paused test stays silent or answering as
            // it was. A negative silentAfter turns it off.
            if (phase_ == Phase::kRunning && options_.silentAfter >= 0.0) {
                const double t = TestTimeLocked();
                // Once per test; e.g. silentAfter 10 and silentFor 5 mute from test time 10 to 15.
                if (!silencedThisTest_ && t >= options_.silentAfter) {
                    silencedThisTest_ = true;
                    silent_ = true;
                }
                // With a negative silentFor the unit stays silent for the rest of the test.
                if (silent_ && options_.silentFor >= 0.0 &&
                    t >= options_.silentAfter + options_.silentFor)
                    silent_ = false;
            }
            silent = silent_;
            row = NowLocked();
        }
        // shownSilent starts empty, so the first tick always sets the units' silence; after that
        // only changes are passed on.
        if (shownSilent != silent) SetUnitsSilent(silent);
        shownSilent = silent;
        if (udp_) {
            const std::vector<std::uint8_t> block = udp_->LiveBlock(row);
            // Stored so a request for the live sample gets the latest row, and pushed to the
            // station's port only when one is known and the unit is not silent.
            udp_->SetBlock(device_code::kLiveSample, block);
            const auto target = udp_->PushTarget();
            if (!silent && target) udp_->SendFrame(target->port, device_code::kLiveSample, block);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kTickMs));
    }
}

// ---------------------------------------------------------------- command line

const char* SimUsage() {
    return "usage: utm-sim [--speed X] [--silent-after SECONDS] [--silent-for SECONDS] "
           "[--udp PORT] [--ini FILE]\n"
           "  A simulated measuring unit on a pty: it reads zero force at rest and replays\n"
           "  a test when the station starts one: a tension test of a round specimen, or,\n"
           "  in the zone \"Сжат/Изгиб\", a compression (force control) or a bend\n"
           "  (crosshead control).\n"
           "  --speed X             replay X times faster (test time runs X times faster)\n"
           "  --silent-after S      stop answering S seconds of test time after a start\n"
           "                        (a pulled cable)\n"
           "  --silent-for S        answer again after S seconds of test time\n"
           "  --udp PORT            a unit on 127.0.0.1:PORT as well (0: any free port)\n"
           "  --ini FILE            write the settings the station needs into its Config.INI\n"
           "                        (inputs, ranges, speed limits, break, UDP address);\n"
           "                        (re)start the station after it\n"
           "  Runs until interrupted (Ctrl+C) or terminated.\n";
}

SimCommandLine ParseSimCommandLine(const std::vector<std::string_view>& args) {
    SimCommandLine out;
    SimStation::Options& o = out.options;
    // Parsing stops at the first error or at help; later arguments are not looked at.
    for (size_t i = 0; i < args.size() && out.error.empty() && !out.help; ++i) {
        std::string_view name = args[i];
        std::optional<std::string_view> value;
        // Takes both "--speed=2" and "--speed 2".
        if (const size_t eq = name.find('='); eq != std::string_view::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        if (name == "--help" || name == "-h") {
            out.help = true;
            break;
        }
        if (name != "--speed" && name != "--silent-after" && name != "--silent-for" &&
            name != "--udp" && name != "--ini") {
            out.error = "unknown option " + std::string(args[i]);
            break;
        }
        if (!value) {
            if (i + 1 >= args.size()) {
                out.error = std::string(name) + " needs a value";
                break;
            }
            // The next argument is taken as the value whatever it is, so "--speed --udp" fails as
            // a bad number.
            value = args[++i];
        }
        if (name == "--ini") {
            // An empty file name is an error, and the loop then stops.
            if (value->empty()) out.error = "--ini needs a file";
            out.iniPath = *value;
            continue;
        }
        const std::optional<double> v = NumberOf(*value);
        const std::string bad = "bad value for " + std::string(name) + ": " + std::string(*value);
        if (name == "--speed") {
            // Speed must be above 0 and at most 1000.
            if (!v || *v <= 0.0 || *v > 1000.0)
                out.error = bad + " (more than 0, at most 1000)";
            else
                o.speed = *v;
        } else if (name == "--silent-after" || name == "--silent-for") {
            if (!v || *v < 0.0 || *v > 1e6)
                out.error = bad + " (seconds, not negative)";
            else
                (name == "--silent-after" ? o.silentAfter : o.silentFor) = *v;
        } else {
            // The station listens one port above: the unit's port must leave room.
            if (!v || *v != std::floor(*v) || *v < 0.0 || *v > 65534.0)
                out.error = bad + " (a port from 1 to 65534, or 0 for any)";
            else
                o.udpPort = static_cast<int>(*v);
        }
    }
    // Returns whatever was parsed before the loop stopped.
    return out;
}

}  // namespace testsupport
