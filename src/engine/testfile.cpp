/*
 * Reads and writes the binary files of saved tests and templates through Archive. A saved test is
 * a header string, parameter records, a channel count with that many channels of doubles, print
 * windows and three selection integers. A template is the same header followed by records only.
 * Readers check each count against the bytes still left before reading anything. Finish rejects
 * unread bytes and a bad checksum, and FitToDeclared rejects any value outside the selected
 * method's declarations. Writers clamp values into their limits so that the readers accept their
 * own output.
 */
#include "engine/testfile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include "model/archive.h"
#include "platform/formatfloat.h"
#include "platform/messagesink.h"
#include "platform/posixfile.h"

namespace {

// Drops every message; used when the environment has no message sink.
class SilentSink final : public platform::MessageSink {
public:
    void ShowMessage(const std::string&, const std::string&) override {}
};

// The smallest record on disk: every string empty with no zero (its length
// field only), then the numbers and the flags.
constexpr uint64_t MinRecordBytes(int choices) {
    // Counts 6 + choices strings at 2 bytes each, five int32 fields, three doubles and two flag
    // bytes. With 10 choices that is 32 + 20 + 24 + 2 = 78.
    return static_cast<uint64_t>(6 + choices) * 2 + 5 * 4 + 3 * 8 + 2;
}

// Two int32 channel numbers and four 4-byte bounds, 24 bytes per window.
constexpr uint64_t kWindowBytes = 2 * 4 + 4 * 4;
constexpr uint64_t kSelectionBytes = 3 * 4;

std::string PathIn(const MethodEnv& env, const std::string& name) {
    return env.programFolder + "/" + name;
}

// A count field: present, not negative and, at `bytesEach`, not more than
// the file still holds.
bool ReadCount(Archive& file, uint64_t bytesEach, int32_t& count) {
    // The count is at most INT32_MAX, so its product with bytesEach cannot overflow 64 bits. For
    // example, 1000 samples of 8 bytes require 8000 bytes to remain.
    if (!file.Require(4)) return false;
    file >> count;
    if (count < 0) {
        file.ReportDamaged();
        return false;
    }
    return file.Require(static_cast<uint64_t>(count) * bytesEach);
}

bool ReadRecords(Archive& file, int choices, std::vector<S_Val>& records) {
    int32_t count = 0;
    if (!ReadCount(file, MinRecordBytes(choices), count)) return false;
    // No reserve: the count is only a bound here, and every record that
    // really is there has taken its bytes from the file.
    records.clear();
    // The first record that fails to read stops the whole read, and records read so far stay in
    // the vector.
    for (int32_t i = 0; i < count; ++i) {
        S_Val record;
        if (!ReadRecord(file, record, choices)) return false;
        records.push_back(std::move(record));
    }
    return true;
}

// samples null: the channel is read through the checksum and dropped.
// Otherwise the file is read straight into the channel's storage, a piece at
// a time, and the checksum and the range are taken while the piece is still
// in the cache: one pass, no copy.
bool ReadChannel(Archive& file, SampleStore* samples, SavedTest::Range* range) {
    int32_t count = 0;
    if (!ReadCount(file, sizeof(double), count)) return false;
    constexpr size_t kPiece = 32768;
    const size_t total = static_cast<size_t>(count);
    double lo = 0.0;
    double hi = 0.0;
    if (samples == nullptr) {
        // Dropped samples pass through one reused piece of at most 32768 doubles: 70000 samples
        // are read as 32768, 32768 and 4464.
        std::vector<double> piece(std::min(total, kPiece));
        for (size_t done = 0; done < total; done += piece.size()) {
            piece.resize(std::min(total - done, kPiece));
            file.Read(piece.data(), piece.size() * sizeof(double));
        }
        return !file.Failed();
    }
    samples->clear();
    samples->PrepareFor(total);
    for (size_t done = 0; done < total;) {
        const size_t n = std::min(total - done, kPiece);
        double* const at = samples->Extend(n);
        file.Read(at, n * sizeof(double));
        // The first piece starts the range and later pieces widen it. With no samples the range
        // stays {0, 0}.
        C_Buffer::WidenAll(lo, hi, at, n, done == 0);
        done += n;
    }
    if (range != nullptr) *range = {lo, hi};
    return !file.Failed();
}

bool IsBufferChannel(int32_t c) {
    return c >= 0 && c < kBufferChannels;
}

// Clamping as the list does it: below the minimum first, then above the
// maximum. A NaN stays.
template <class T>
T Clamped(T v, T lo, T hi) {
    // A NaN fails both comparisons and comes back unchanged, which is how FitToDeclared catches
    // it.
    if (v < lo) v = lo;
    if (v > hi) v = hi;
    return v;
}

bool ReadWindowsAndSelection(Archive& file, int methodCount, SavedTest& test) {
    int32_t count = 0;
    if (!ReadCount(file, kWindowBytes, count)) return false;
    // The size is safe to allocate because ReadCount has already checked the file holds 24 bytes
    // per window.
    test.windows.resize(static_cast<size_t>(count));
    for (C_Buffer::SPrintRect& w : test.windows) {
        int32_t x = 0;
        int32_t y = 0;
        file >> x >> y >> w.lowerX >> w.upperX >> w.upperY >> w.lowerY;
        // The protocol prints each window from these channels of the buffer.
        if (!file.Failed() && (!IsBufferChannel(x) || !IsBufferChannel(y))) {
            file.ReportDamaged();
            return false;
        }
        w.xChannel = x;
        w.yChannel = y;
    }
    if (!file.Require(kSelectionBytes)) return false;
    int32_t method = 0;
    int32_t sampleType = 0;
    int32_t extensometer = 0;
    file >> method >> sampleType >> extensometer;
    if (file.Failed()) return false;
    // The index must name a method of this program; a file never selects
    // something else.
    if (method < 0 || method >= methodCount) {
        file.ReportDamaged();
        return false;
    }
    test.methodIndex = method;
    test.sampleType = sampleType;
    test.extensometer = extensometer;
    return true;
}

// After the last field: nothing may be left before the trailer, and the
// trailer must match.
bool Finish(Archive& file) {
    if (file.Failed()) {
        file.Close();
        return false;
    }
    // Remaining is taken before Close. Any unread byte rejects the file even if its checksum is
    // correct.
    const bool exact = file.Remaining() == 0;
    file.Close();
    if (!exact || !file.CrcOk()) {
        file.ReportDamaged();
        return false;
    }
    return true;
}

bool ReadSavedTestBody(Archive& file, int methodCount, SavedTest& test) {
    if (!file.Require(2)) return false;
    std::string header;
    file.ReadString(header, kKeptStringBytes);
    if (file.Failed()) return false;

    // A full file always has four channels. A channels-only file carries its own count, at 4 bytes
    // per channel at least.
    int32_t channels = 4;
    if (header == kFileHeader) {
        test.hasParams = true;
        if (!ReadRecords(file, kTestChoices, test.records)) return false;
        // The channel count of this version is always 4 and not relied on.
        if (!file.Require(4)) return false;
        int32_t ignored = 0;
        file >> ignored;
    } else if (header == kChannelsOnlyHeader) {
        test.hasParams = false;
        if (!ReadCount(file, 4, channels)) return false;
    } else {
        file.ReportDamaged();
        return false;
    }

    test.ranges.clear();
    for (int32_t c = 0; c < channels; ++c) {
        SampleStore* samples = nullptr;
        SavedTest::Range* range = nullptr;
        // Channels beyond kMaxLoadedChannels are read and dropped, and get no range. The ranges
        // therefore match the kept channels, while test.channels may still hold more entries from
        // an earlier load.
        if (c < kMaxLoadedChannels) {
            // Storage left from an earlier load is written over.
            if (test.channels.size() <= static_cast<size_t>(c)) test.channels.emplace_back();
            samples = &test.channels[static_cast<size_t>(c)];
            range = &test.ranges.emplace_back();
        }
        if (!ReadChannel(file, samples, range)) return false;
    }
    return ReadWindowsAndSelection(file, methodCount, test);
}

}  // namespace

platform::MessageSink& MessagesOf(const MethodEnv& env) {
    static SilentSink silent;
    // A missing sink in the environment is replaced by the silent one, so callers always get a
    // sink.
    return env.messages != nullptr ? *env.messages : silent;
}

std::string TemplateFileName(const std::string& methodText) {
    // Method text "A/B" gives "SHAB_A_B.ips".
    std::string name = "SHAB_" + methodText + ".ips";
    // Method texts hold no slash; should one ever, it stays inside the folder.
    std::replace(name.begin(), name.end(), '/', '_');
    return name;
}

bool FitToDeclared(std::vector<S_Val>& records, const C_Parametr& declared) {
    for (S_Val& r : records) {
        // Only records whose name resolves to an int or float declaration are checked. All others
        // pass unchanged.
        const S_Val* d = declared.Record(declared.IndexOf(r.name));
        if (d == nullptr || (d->type != C_Parametr::kInt && d->type != C_Parametr::kFloat))
            continue;
        // A type mismatch or a value outside the declared limits rejects the whole set. A float
        // declared from 0 to 100 rejects 150 and accepts 50, which then takes the limits 0..100
        // and their texts.
        if (r.type != d->type) return false;
        if (d->type == C_Parametr::kInt) {
            // A record with no value holder counts as 0.
            const int v = r.intValue != nullptr ? *r.intValue : 0;
            if (Clamped(v, d->intMin, d->intMax) != v) return false;
        } else {
            const double v = r.floatValue != nullptr ? *r.floatValue : 0.0;
            if (!(Clamped(v, d->floatMin, d->floatMax) == v)) return false;
        }
        r.intMin = d->intMin;
        r.intMax = d->intMax;
        r.floatMin = d->floatMin;
        r.floatMax = d->floatMax;
        r.minText = d->minText;
        r.maxText = d->maxText;
    }
    return true;
}

void WriteRecord(Archive& file, const S_Val& r, int choices) {
    static const std::string kEmpty;
    file.WriteString(r.caption);
    // A value goes to a file inside its limits, or the readers would refuse
    // the file; a NaN as 0.
    int intValue = r.intValue != nullptr ? *r.intValue : 0;
    double floatValue = r.floatValue != nullptr ? *r.floatValue : 0.0;
    if (r.type == C_Parametr::kInt) intValue = Clamped(intValue, r.intMin, r.intMax);
    if (r.type == C_Parametr::kFloat)
        floatValue = Clamped(std::isnan(floatValue) ? 0.0 : floatValue, r.floatMin, r.floatMax);
    // The value as it stands, not the holder: SetInt and SetFloat leave the
    // holder behind. A type we do not know keeps its text as it came.
    if (r.type == C_Parametr::kInt) {
        file.WriteString(std::to_string(intValue));
    } else if (r.type == C_Parametr::kFloat) {
        file.WriteString(platform::FormatFloat(r.format, floatValue));
    } else {
        file.WriteString(r.valueText != nullptr ? *r.valueText : kEmpty);
    }
    file.WriteString(r.name);
    file.WriteString(r.format);
    file.WriteString(r.maxText);
    file.WriteString(r.minText);
    // The same clamp appears in ReadRecord, so both sides agree on how many item strings a record
    // has.
    const int n = std::clamp(choices, 0, C_Parametr::kMaxItems);
    for (int i = 0; i < n; ++i)
        file.WriteString(r.items[static_cast<size_t>(i)]);
    // This field order must match ReadRecord exactly.
    file << static_cast<int32_t>(r.group) << static_cast<int32_t>(r.type)
         << static_cast<int32_t>(intValue) << static_cast<int32_t>(r.intMin)
         << static_cast<int32_t>(r.intMax);
    file << floatValue << r.floatMin << r.floatMax;
    file << r.visible << r.persist;
}

bool ReadRecord(Archive& file, S_Val& r, int choices) {
    // The record is reset and given its own storage. The second string is read into that storage
    // as the value text.
    r = S_Val{};
    OwnStorage(r);

    file.ReadString(r.caption, kKeptStringBytes);
    file.ReadString(*r.ownText, kKeptStringBytes);
    file.ReadString(r.name, kKeptStringBytes);
    file.ReadString(r.format, kKeptStringBytes);
    file.ReadString(r.maxText, kKeptStringBytes);
    file.ReadString(r.minText, kKeptStringBytes);
    const int n = std::clamp(choices, 0, C_Parametr::kMaxItems);
    for (int i = 0; i < n; ++i)
        file.ReadString(r.items[static_cast<size_t>(i)], kKeptStringBytes);

    int32_t group = 0;
    int32_t type = 0;
    int32_t value = 0;
    int32_t intMin = 0;
    int32_t intMax = 0;
    file >> group >> type >> value >> intMin >> intMax;
    // A type outside 0..2 is kept as read: the readers show it as "-".
    r.group = group;
    r.type = type;
    *r.ownInt = value;
    r.intMin = intMin;
    r.intMax = intMax;
    file >> *r.ownFloat >> r.floatMin >> r.floatMax;
    file >> r.visible >> r.persist;
    // Success is decided once, after every field has been read.
    return !file.Failed();
}

TestToSave TakeTestToSave(const C_Parametr* list, const C_Buffer& buffer, int methodIndex,
                          int sampleType, int extensometer) {
    // Each record is copied into its own storage, values included, so the copy no longer depends
    // on the live list.
    TestToSave test;
    if (list != nullptr) {
        test.list = std::make_unique<C_Parametr>();
        for (int i = 0; i < list->Count(); ++i) {
            const S_Val& r = *list->Record(i);
            S_Val copy;
            copy.caption = r.caption;
            copy.name = r.name;
            copy.format = r.format;
            copy.maxText = r.maxText;
            copy.minText = r.minText;
            copy.items = r.items;
            copy.group = r.group;
            copy.type = r.type;
            copy.intMin = r.intMin;
            copy.intMax = r.intMax;
            copy.floatMin = r.floatMin;
            copy.floatMax = r.floatMax;
            copy.visible = r.visible;
            copy.persist = r.persist;
            OwnStorage(copy, r.valueText != nullptr ? *r.valueText : std::string());
            if (r.intValue != nullptr) *copy.intValue = *r.intValue;
            if (r.floatValue != nullptr) *copy.floatValue = *r.floatValue;
            test.list->AddRecord(std::move(copy));
        }
    }
    test.copies.reserve(4);
    // At most four channels are taken. Storage that StaysInPlace is referenced directly; anything
    // else is copied into copies, and the span then points at that copy.
    for (int c = 0; c < 4 && c < buffer.GetCanCount(); ++c) {
        const SampleStore& samples = buffer.cans[static_cast<size_t>(c)].samples;
        std::span<const double> kept(samples.data(), samples.size());
        if (!samples.StaysInPlace() && !kept.empty())
            kept = test.copies.emplace_back(samples.ToVector());
        test.channels[static_cast<size_t>(c)] = kept;
    }
    test.windows = buffer.printRects;
    test.methodIndex = methodIndex;
    test.sampleType = sampleType;
    test.extensometer = extensometer;
    return test;
}

bool WriteSavedTest(const std::string& path, platform::MessageSink& sink, const TestToSave& test) {
    Archive file(sink);
    if (!file.OpenForSave(path)) return false;
    file.WriteString(kFileHeader);
    const C_Parametr* list = test.list.get();
    const int records = list != nullptr ? list->Count() : 0;
    file << static_cast<int32_t>(records);
    for (int i = 0; i < records; ++i)
        WriteRecord(file, *list->Record(i), kTestChoices);

    // Four channels are always written. A channel the buffer lacks stays an empty span and is
    // written with count 0.
    file << static_cast<int32_t>(4);
    for (const std::span<const double> samples : test.channels) {
        file << static_cast<int32_t>(samples.size());
        file.Write(samples.data(), samples.size_bytes());
    }

    file << static_cast<int32_t>(test.windows.size());
    for (const C_Buffer::SPrintRect& w : test.windows) {
        file << static_cast<int32_t>(w.xChannel) << static_cast<int32_t>(w.yChannel) << w.lowerX
             << w.upperX << w.upperY << w.lowerY;
    }
    file << static_cast<int32_t>(test.methodIndex) << static_cast<int32_t>(test.sampleType)
         << static_cast<int32_t>(test.extensometer);
    file.Close();
    // The save counts only if nothing failed and the checksum checks out after Close.
    return !file.Failed() && file.CrcOk();
}

bool WriteSavedTest(const std::string& path, platform::MessageSink& sink, const C_Parametr* list,
                    const C_Buffer& buffer, int methodIndex, int sampleType, int extensometer) {
    return WriteSavedTest(path, sink,
                          TakeTestToSave(list, buffer, methodIndex, sampleType, extensometer));
}

bool ReadSavedTest(const std::string& path, platform::MessageSink& sink, int methodCount,
                   SavedTest& test, const DeclaredList& declared) {
    Archive file(sink);
    if (!file.OpenForLoad(path)) return false;
    // The body is read first, then the exact end, then the fit to the declarations. A failure at
    // any step stops the load.
    if (!ReadSavedTestBody(file, methodCount, test) || !Finish(file)) return false;
    return FitSavedTest(path, sink, test, declared);
}

bool FitSavedTest(const std::string& path, platform::MessageSink& sink, SavedTest& test,
                  const DeclaredList& declared) {
    // With no declared list, or a file without parameters, there is nothing to fit and the file is
    // accepted.
    const C_Parametr* list = declared ? declared(test.methodIndex) : nullptr;
    if (test.hasParams && list != nullptr && !FitToDeclared(test.records, *list)) {
        Archive::ReportDamaged(sink, path);
        return false;
    }
    return true;
}

bool ReadTemplate(const std::string& path, platform::MessageSink& sink, std::vector<S_Val>& records,
                  const C_Parametr* declared) {
    Archive file(sink);
    if (!file.OpenForLoad(path)) return false;
    // A template must carry the full-file header. The records must be followed by nothing but the
    // trailer.
    if (!file.Require(2)) return false;
    std::string header;
    file.ReadString(header, kKeptStringBytes);
    if (file.Failed()) return false;
    if (header != kFileHeader) {
        file.ReportDamaged();
        return false;
    }
    if (!ReadRecords(file, kTemplateChoices, records) || !Finish(file)) return false;
    // Template values are checked against the list they are about to replace.
    if (declared != nullptr && !FitToDeclared(records, *declared)) {
        file.ReportDamaged();
        return false;
    }
    return true;
}

bool SaveParams(const C_Parametr& list, const MethodEnv& env, const std::string& name) {
    Archive file(MessagesOf(env));
    // The file is written into the program folder under the given name.
    if (!file.OpenForSave(PathIn(env, name))) return false;
    file.WriteString(kFileHeader);
    file << static_cast<int32_t>(list.Count());
    for (int i = 0; i < list.Count(); ++i)
        WriteRecord(file, *list.Record(i), kTemplateChoices);
    file.Close();
    return !file.Failed() && file.CrcOk();
}

bool LoadParams(C_Parametr& list, const MethodEnv& env, const std::string& name) {
    std::vector<S_Val> records;
    // The list holds the method's declarations: no value outside them enters it.
    if (!ReadTemplate(PathIn(env, name), MessagesOf(env), records, &list)) return false;
    // The list is emptied only after the whole template has read back and fitted, so a failure
    // leaves it as it was.
    list.Clear();
    for (S_Val& r : records)
        list.AddRecord(std::move(r));
    return true;
}
