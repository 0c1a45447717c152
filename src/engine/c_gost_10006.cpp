/*
 * Computes tensile results for metal pipe specimens of cylindrical, flat or tubular section from a
 * recorded force and displacement curve. The constructor declares every parameter and loads the
 * saved template. SetSampleType stores the type and regroups the dimension fields. CrossSection
 * and FinalCrossSection read only the dimensions that type uses. Calculate checks the record, the
 * initial area and the gauge length, then runs the inherited curve analysis. It writes forces,
 * stresses and elongations through the shared helpers and plots markers at the points found. When
 * a calculation cannot finish, it zeroes the result list before returning.
 */
#include "engine/c_gost_10006.h"

#include <cmath>
#include <initializer_list>
#include <numbers>
#include <span>
#include <string_view>

#include "model/cbuffer.h"

namespace {

// Narrows a double to the float that the setters and the elongation arithmetic work in.
float F(double v) {
    return static_cast<float>(v);
}

// The results this method computes; a calculation that cannot be made
// leaves them at 0 rather than at another test's values.
constexpr const char* kResults[] = {"fF0", "fFIO", "fFIS", "fSB", "fSPC",
                                    "fST", "fS02", "fPM",  "fPT", "fP02"};

// What the list keeps of a value once stored: its limits clamp it.
float AsStored(const C_Parametr& list, std::string_view name, float v) {
    // Looks the record up by name; without a record, or for a NaN or infinite value, v comes back
    // unclamped.
    const S_Val* r = list.Record(list.IndexOf(name));
    if (r == nullptr || !std::isfinite(v)) return v;
    double d = v;
    // The value is clamped in double and narrowed once. If the maximum were 1000, a computed 1200
    // would come back as 1000.
    if (d < r->floatMin) d = r->floatMin;
    if (d > r->floatMax) d = r->floatMax;
    return F(d);
}

}  // namespace

// boundPercent is zeroed before the parameters exist. The qualified call runs this class's
// DefineParams directly, without virtual dispatch.
C_Gost_10006::C_Gost_10006(const MethodEnv& env) : standard_(env, kMethodText) {
    boundPercent = 0;
    C_Gost_10006::DefineParams();
}

void C_Gost_10006::DefineParams() {
    // The second argument is the key that every other method here reads and writes. Result fields
    // default to 0.00 until Calculate sets them.
    AddParam("НАЗВАНИЕ", "sFULLNAME", "ТРУБЫ МЕТАЛЛИЧЕСКИЕ МЕТОД ИСПЫТАНИЯ НА РАСТЯЖЕНИЕ", kText, 4,
             "", "", "", 1, 1);
    AddParam("Нормативный документ", "sGO", "ГОСТ 10006", kText, 4, "", "", "", 1, 1);
    AddParam("Тип образца", "iTO", "2", kInt, 4, "$Цилиндрический?Плоский?Трубчатый?", "3", "0", 1,
             1);
    // The date's default is taken from standard_ at the moment the parameters are defined.
    AddParam("Дата", "sDA", standard_.Today(), kText, 0, "", "", "", 1, 1);
    AddParam("Время", "sTI", "00:00:00", kText, 0, "", "", "", 1, 1);
    AddParam("Температура,C°", "sTE", "20", kText, 0, "", "", "", 1, 1);
    AddParam("Ворталинец", "sNI", "___________", kText, 0, "", "", "", 1, 1);
    AddParam("Зав. Лабораторией", "sZL", "___________", kText, 0, "", "", "", 1, 1);
    AddParam("Марка", "sP001", "", kText, 0, "", "", "", 1, 1);
    AddParam("Маркировка", "sP002", "", kText, 0, "", "", "", 1, 1);
    AddParam("Номер плавки", "sP003", "", kText, 0, "", "", "", 1, 1);
    AddParam("Длина образца, мм", "fLs", "250.00", kFloat, 1, "0.000", "3000.0", "-1000.0", 1, 1);
    AddParam("Начальная расчетная длина, мм", "fL0", "100.00", kFloat, 1, "0.000", "3000.0",
             "-1000.0", 1, 1);
    AddParam("Начальный диаметр Do, мм", "fD0", "10.00", kFloat, 1, "0.000", "1000.0", "-1000.0", 1,
             1);
    AddParam("Толщина стенки аo, мм", "fD0S", "2.00", kFloat, 1, "0.000", "1000.0", "-1000.0", 1,
             1);
    AddParam("Начальная ширина, мм", "fA0", "10.00", kFloat, 4, "0.000", "1000.0", "-1000.0", 1, 1);
    AddParam("Начальная толщина, мм", "fB0", "10.00", kFloat, 4, "0.000", "1000.0", "-1000.0", 1,
             1);
    AddParam("Конечная длина lk, мм", "fLK", "0.00", kFloat, 2, "0.000", "1000.0", "-1000.0", 1, 1);
    AddParam("Конечный диаметр , мм", "fDK", "9.00 ", kFloat, 2, "0.000", "1000.0", "-1000.0", 1,
             1);
    AddParam("Конечная ширина, мм", "fAK", "9.00 ", kFloat, 4, "0.000", "1000.0", "-1000.0", 1, 1);
    AddParam("Конечная толщина, мм", "fBK", "9.00 ", kFloat, 4, "0.000", "1000.0", "-1000.0", 1, 1);
    AddParam("Конечная площадь образца, мм~", "fSK", "0.00", kFloat, 4, "0.000", "1000.0",
             "-1000.0", 1, 1);
    AddParam("Площадь сечения, мм~", "fF0", "0.00", kFloat, 3, "0.000", "10000.0", "-10000.0", 1,
             1);
    AddParam("Площадь поперечного сечения после разрыва, мм~", "fFK", "0.00", kFloat, 4, "0.000",
             "10000.0", "-10000.0", 1, 1);
    AddParam("Относительное удлинение после разрыва, %", "fFIO", "0.00", kFloat, 3, "0.000",
             "10000000.0", "-10000000.0", 1, 1);
    AddParam("Относительное сужение, %", "fFIS", "0.00", kFloat, 3, "0.000", "10000000.0",
             "-10000000.0", 1, 1);
    AddParam("Предел прочности `в, МПа", "fSB", "0.00", kFloat, 3, "0.000", "10000000.0",
             "-10000000.0", 1, 1);
    AddParam("Предел пропорциональности `пц, МПа", "fSPC", "0.00", kFloat, 3, "0.000", "10000000.0",
             "-10000000.0", 1, 1);
    AddParam("Предел текучести `т, МПа", "fST", "0.00", kFloat, 3, "0.000", "10000000.0",
             "-10000000.0", 1, 1);
    AddParam("Предел текучести (усл.) `[, МПа", "fS02", "0.00", kFloat, 3, "0.000", "10000000.0",
             "-10000000.0", 1, 1);
    AddParam("Максимальная нагрузка F`в, кН", "fPM", "0.00", kFloat, 3, "0.000", "10000000.0",
             "-10000000.0", 1, 1);
    AddParam("Нагрузка при пределе текучести F`т, кН", "fPT", "0.00", kFloat, 3, "0.000",
             "10000000.0", "-10000000.0", 1, 1);
    AddParam("Нагрузка при условном пределе текучести F`[, кН", "fP02", "0.00", kFloat, 3, "0.000",
             "10000000.0", "-10000000.0", 1, 1);
    AddParam("L,мм", "fOX", "2", kInt, 4, "0.000", "6", "0", 1, 1);
    AddParam("F,кН", "fOY", "1", kInt, 4, "0.000", "6", "0", 1, 1);
    AddParam("Поз Образца", "fPos", "0", kInt, 4, "0.000", "2", "0", 1, 1);
    AddParam("ТИП ИСПЫТАНИЯ", "iVECTOR", "0", kInt, 4, "0", "3", "0", 1, 1);
    AddParam("Площадь сечения, мм~", "fS0", "0.00", kFloat, 4, "0.000", "100000.0", "-100000.0", 1,
             1);
    // The template is loaded last, once every parameter it may fill has been added.
    standard_.LoadTemplate(*this);
}

void C_Gost_10006::SetSampleType(int sampleType) {
    SetInt("iTO", sampleType);
    // Zeroing fLK lets the next Calculate store its own computed final length there instead of an
    // earlier test's.
    SetFloat("fLK", 0.0f);
    // Moves each named field into the given group, using the group numbers that SetGroup takes.
    const auto move = [this](std::initializer_list<const char*> names, int group) {
        for (const char* name : names)
            SetGroup(name, group);
    };
    switch (sampleType) {
        case kCylinder:
            move({"fD0"}, 1);
            move({"fDK"}, 2);
            move({"fFIS"}, 3);
            move({"fA0", "fB0", "fAK", "fBK", "fD0S"}, 4);
            break;
        case kFlat:
            move({"fA0", "fB0"}, 1);
            move({"fAK", "fBK"}, 2);
            move({"fFIS"}, 3);
            move({"fD0S", "fD0", "fDK"}, 4);
            break;
        case kPipe:
            // The pipe's final section is not measured: no reduction of area.
            move({"fD0S", "fD0"}, 1);
            move({"fA0", "fB0", "fAK", "fBK", "fDK", "fFIS"}, 4);
            break;
        // Any other type is still stored in iTO but leaves every group unchanged; CrossSection
        // then returns 0 for it.
        default:
            break;
    }
}

// The setting is ignored here, because Calculate always reads displacement from channel 2.
void C_Gost_10006::SetExtensometer(int /*inUse*/) {}

void C_Gost_10006::SetElasticBoundPercent(int percent) {
    boundPercent = percent;
}

double C_Gost_10006::CrossSection() const {
    switch (GetInt("iTO")) {
        case kCylinder:
            return RoundSection(*this, "fD0");
        case kFlat:
            return FlatSection(*this, "fA0", "fB0");
        case kPipe: {
            // A wall thicker than the pipe's radius is a typing error, not a pipe.
            const double d = GetFloat("fD0");
            const double wall = GetFloat("fD0S");
            if (!Usable(d) || !Usable(wall) || 2.0 * wall > d) return 0.0;
            // Area of the ring, π·wall·(d − wall). For example, d = 10 and wall = 2 give 16π ≈
            // 50.3 mm², and wall = 5 gives 25π, the full disc. Wall = 6 gives 0 through the check
            // above.
            return std::numbers::pi * wall * (d - wall);
        }
        default:
            return 0.0;
    }
}

// Only cylinders and flat specimens have a measured final section; pipes and any other type get 0.
double C_Gost_10006::FinalCrossSection() const {
    switch (GetInt("iTO")) {
        case kCylinder:
            return RoundSection(*this, "fDK");
        case kFlat:
            return FlatSection(*this, "fAK", "fBK");
        default:
            return 0.0;
    }
}

void C_Gost_10006::UpdateArea() {
    // Stores the current initial area in fS0 without needing a recorded curve.
    SetResult(*this, "fS0", CrossSection());
}

void C_Gost_10006::SaveTemplate() {
    standard_.SaveTemplate(*this);
}

void C_Gost_10006::ClearResults() {
    // Zeroes every result this method writes, so a calculation that stops early shows nothing of
    // an earlier test.
    for (const char* name : kResults)
        SetFloat(name, 0.0f);
}

void C_Gost_10006::Calculate() {
    // ClearPics runs before any check, so the markers of an earlier calculation never outlive this
    // one.
    if (buffer == nullptr) return;
    buffer->ClearPics();
    if (buffer->GetCount(1) < kMinTestSamples) {
        // Nothing recorded: no result of another test may stay shown or printed.
        ClearResults();
        ResetAnalysis();
        return;
    }
    // Force always comes from channel 1 and displacement from channel 2, whatever the sample type.
    xChannel = 2;
    yChannel = 1;

    const double s0 = CrossSection();
    const double sk = FinalCrossSection();
    const float l0 = F(GetFloat("fL0"));
    float lk = F(GetFloat("fLK"));
    if (!Usable(s0) || !Usable(l0)) {
        // missing names the inputs to blame: fL0 first, else the dimensions that the current
        // type's area reads.
        if (!Usable(l0))
            missing = Unusable(*this, {"fL0"});
        else if (GetInt("iTO") == kFlat)
            missing = Unusable(*this, {"fA0", "fB0"});
        else if (GetInt("iTO") == kPipe)
            missing = Unusable(*this, {"fD0", "fD0S"});
        else
            missing = Unusable(*this, {"fD0"});
        // No point of another test may stay behind.
        ClearResults();
        // fF0 still shows the area when only the length failed, and 0 otherwise.
        SetResult(*this, "fF0", Usable(s0) ? s0 : 0.0);
        ResetAnalysis();
        return;
    }
    gaugeLength = l0;

    // Analyse and FindOffsetYield fill the inherited points that the writes below read: iProp,
    // iYield, iMax, yMax, yProp, yYield, yOffset and xProp.
    Analyse(true);
    FindOffsetYield(0.2f);
    // The offset index is kept straight away for the marker drawn at the end.
    const int offsetIndex = iOffset;

    SetResult(*this, "fF0", s0);
    SetForceStress(*this, "fPM", "fSB", yMax, yChannel, s0);
    // An empty force key writes only the stress at the proportional limit.
    SetForceStress(*this, "", "fSPC", yProp, yChannel, s0);
    SetForceStress(*this, "fPT", "fST", yYield, yChannel, s0);
    SetForceStress(*this, "fP02", "fS02", yOffset, yChannel, s0);

    // The final length from the displacement between the proportional limit
    // and the last sample, unless one was typed.
    const int last = SampleCount() - 1;
    const std::span<const double> x = Samples(xChannel);
    // With no samples, last is −1 and xLast falls back to 0 instead of indexing the span.
    const float xLast = last >= 0 ? F(x[static_cast<size_t>(last)]) : 0.0f;
    // Example: xLast = 14, xProp = 2 and l0 = 100 give a final length of 112 mm.
    const float computed = xLast + l0 - xProp;
    // A length the parameter's limit cut is still the computed one, on this
    // calculation and the next.
    if (lk == 0.0f || lk == AsStored(*this, "fLK", computed)) {
        SetResult(*this, "fLK", computed);
        lk = computed;
    }
    // With lk = 112 and l0 = 100, fFIO is 12%; an lk that fails Usable gives 0.
    SetResult(*this, "fFIO", Usable(lk) ? (lk - l0) * 100.0f / l0 : 0.0f);
    // Reduction of area: s0 = 80 and sk = 64 give 20%. The markers below are placed on the
    // displacement channel at the sample indices found by the analysis.
    SetResult(*this, "fFIS", Usable(sk) ? (s0 - sk) * 100.0 / s0 : 0.0);

    ::AddMarkers(*buffer,
                 {{static_cast<double>(iProp), "`пц"},
                  {static_cast<double>(iYield), "`т"},
                  {static_cast<double>(offsetIndex), "`["},
                  {static_cast<double>(iMax), "`в"},
                  {static_cast<double>(last), "к"}},
                 xChannel);
}
