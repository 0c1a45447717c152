#pragma once

#include <QObject>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace station {

class StationController;

// What a typed value came to: an empty refusal closes the numeric entry.
struct EntryAnswer {
    std::string refusal;
    // The number itself was refused: the operator types it again.
    bool retype = false;
};

// The numeric entry, the data zoom and the work screen's requests without
// their widgets: what a typed value does to the speed, limits and
// set-points, what an edit of the zoomed list stores, and the start, stop,
// recording and zero-hold buttons.
class EntryControl final : public QObject {
    Q_OBJECT

public:
    explicit EntryControl(StationController& station);

    // ----- numeric entry
    // Whether `target` opens the numeric entry.
    bool Opens(int target) const;
    // What the entry shows first: the speed's number from its readout's
    // caption, or the field's value ("" without one).
    std::string OpeningText(int target, std::string_view speedCaption) const;
    // The typed value checked against the channel and, unless refused,
    // written and sent. A readout hidden since the entry opened writes nothing.
    EntryAnswer TakeValue(int target, std::string_view typed, bool openerShown);
    // What the entry says as it opens: that the channel has no speed limit.
    std::string OpeningNote(int target) const;

    // ----- speed keys
    // Whether a code goes on to the engine: a speed key the active channel
    // cannot follow goes nowhere, and one that meets an end of its range
    // stops there; either says so.
    bool SpeedKeyGoesOn(int code);

    // ----- data zoom
    // Stored in the method, or refused with a message; the copy shows the
    // value as stored either way.
    void ZoomEdit(int group, int row, const std::string& text);
    // The zoom closed: the set-up lists take its edits.
    void ZoomClosed();

    // ----- work screen
    void Start();
    void Stop();
    // The plot records while no test runs.
    void SetRecording(bool on);
    // The unit's preset zero-hold program, or its stop; the button shows
    // what the unit was told, and a refusal says why.
    void HoldZero(bool on);
    // Whatever leaves the zero hold (a new test, the settings left, exit)
    // tells the unit; nothing when it is off.
    void ReleaseZeroHold();
    // The unit's programs were stopped by other means (a protection).
    void ZeroHoldStopped();
    bool ZeroHoldOn() const { return zeroHold_; }

signals:
    // The zoomed list's lines after an edit.
    void zoomLinesShown(const std::vector<std::string>& lines);
    // The zero-hold button: down while the unit holds zero.
    void zeroHoldShown(bool on);

private:
    StationController& station_;
    bool zeroHold_ = false;
};

}  // namespace station
