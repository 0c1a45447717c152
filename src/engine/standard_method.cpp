/*
 * Holds what every standard method shares: the environment and its own text, which names its
 * template file. LoadTemplate reads that template when one exists, widens the final-dimension
 * limits and sets today's date. The free helpers cover the rest of a calculation's common work:
 * checking a dimension is usable, computing round and flat cross-sections, storing results,
 * converting between force and stress, and placing labelled markers on the buffer's curve.
 */
#include "engine/standard_method.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <utility>

#include "engine/testfile.h"
#include "model/cbuffer.h"
#include "model/parametr.h"
#include "platform/clock.h"

StandardMethod::StandardMethod(const MethodEnv& env, std::string methodText)
    : env_(env), text_(std::move(methodText)) {}

std::string StandardMethod::TemplateName() const {
    return TemplateFileName(text_);
}

bool StandardMethod::TemplateExists() const {
    std::error_code ec;
    return std::filesystem::is_regular_file(
        std::filesystem::path(env_.programFolder) / TemplateName(), ec);
}

// LoadParams empties the list only after a complete, fitting read, so an unreadable template
// leaves the declarations in place.
void StandardMethod::LoadTemplate(C_Parametr& list) const {
    // Only an existing template is read, so a method never used before shows
    // no file error.
    if (TemplateExists()) LoadParams(list, env_, TemplateName());
    // Runs whether or not a template was read, so declared lists get the raised limits too.
    RaiseFinalLimits(list);
    // A template never brings back an old date.
    list.SetFromText(list.IndexOf("sDA"), Today());
}

void RaiseFinalLimits(C_Parametr& list) {
    struct Pair {
        const char* initial;
        const char* after;
    };
    // Each pair links an initial dimension to its final one. fL0 appears twice because two final
    // lengths follow from it.
    static constexpr Pair kPairs[] = {{"fL0", "fLK"}, {"fL0", "fLNK"}, {"fD0", "fDK"},
                                      {"fA0", "fAK"}, {"fB0", "fBK"},  {"fS0", "fSK"},
                                      {"fF0", "fFK"}};
    for (const Pair& p : kPairs) {
        const int i = list.IndexOf(p.initial);
        const int f = list.IndexOf(p.after);
        if (i < 0 || f < 0) continue;
        const S_Val& initial = list.vals[static_cast<size_t>(i)];
        S_Val& after = list.vals[static_cast<size_t>(f)];
        if (initial.type != C_Parametr::kFloat || after.type != C_Parametr::kFloat) continue;
        // Written with ! so that a NaN limit on either side is left unchanged. With an fL0 maximum
        // of 500 and an fLK maximum of 300, fLK gets 500 and its text; an fLK maximum of 600
        // stays.
        if (!(after.floatMax < initial.floatMax)) continue;
        after.floatMax = initial.floatMax;
        after.maxText = initial.maxText;
    }
}

bool StandardMethod::SaveTemplate(const C_Parametr& list) const {
    return SaveParams(list, env_, TemplateName());
}

std::string StandardMethod::Today() const {
    return platform::DateText(env_.clock.Now());
}

std::string StandardMethod::TimeNow() const {
    return platform::TimeText(env_.clock.Now());
}

bool Usable(double v) {
    // NaN, infinities, 0 and negatives are all rejected.
    return std::isfinite(v) && v > 0.0;
}

void SetResult(C_Parametr& list, std::string_view name, double value) {
    // The value is narrowed to float first, so 1e40 becomes infinite and is stored as 0.
    const float v = static_cast<float>(value);
    list.SetFloat(name, std::isfinite(v) ? v : 0.0f);
}

void SetForceStress(C_Parametr& list, std::string_view forceName, std::string_view stressName,
                    double value, int yChannel, double area) {
    float force = 0.0f;
    float stress = 0.0f;
    // An area of 0, a negative area or a NaN area leaves both results at 0.
    if (Usable(area)) {
        const float v = static_cast<float>(value);
        const float s0 = static_cast<float>(area);
        // Force on Y: 10 kN over 50 mm² gives 10 / 50 × 1000 = 200 N/mm². Stress on Y: 200 N/mm² ×
        // 50 mm² × 0.001 = 10 kN.
        if (yChannel == 1) {
            force = v;
            stress = v / s0 * 1000.0f;
        } else {
            force = 0.001f * v * s0;
            stress = v;
        }
    }
    if (!forceName.empty()) SetResult(list, forceName, force);
    if (!stressName.empty()) SetResult(list, stressName, stress);
}

void AddMarkers(C_Buffer& buffer, const std::vector<Marker>& markers, int xChannel,
                int valueChannel) {
    // Only samples present on both the X channel and channel 1 can be pointed at.
    const int n = std::min(buffer.GetCount(xChannel), buffer.GetCount(1));
    for (const Marker& m : markers) {
        // The negated comparisons also reject a NaN sample. With n = 100, sample 99.7 draws at
        // index 99, while 100 and 0.5 are skipped.
        if (!(m.sample >= 1.0) || !(m.sample < n)) continue;
        const int i = static_cast<int>(m.sample);
        float labelX = 0.0f;
        float labelY = 0.0f;
        if (valueChannel >= 0) {
            labelX = static_cast<float>(buffer.GetValue(valueChannel, i));
            labelY = static_cast<float>(buffer.GetValue(1, i));
        }
        buffer.AddPicPoint(labelX, labelY, m.colour, xChannel, 1, i, m.label);
    }
}

std::vector<std::string> Unusable(const C_Parametr& list,
                                  std::initializer_list<std::string_view> names) {
    std::vector<std::string> out;
    for (std::string_view name : names) {
        if (!Usable(list.GetFloat(name))) out.emplace_back(name);
    }
    // When every name is usable alone, the whole set is reported, because their combination is
    // what failed.
    if (out.empty()) out.assign(names.begin(), names.end());
    return out;
}

double CircleArea(double d) {
    // A diameter of 10 gives about 78.54.
    return std::numbers::pi * d * d * 0.25;
}

double RoundSection(const C_Parametr& list, std::string_view diameter) {
    const double d = list.GetFloat(diameter);
    return Usable(d) ? CircleArea(d) : 0.0;
}

double FlatSection(const C_Parametr& list, std::string_view width, std::string_view thickness) {
    const double a = list.GetFloat(width);
    const double b = list.GetFloat(thickness);
    return Usable(a) && Usable(b) ? a * b : 0.0;
}
