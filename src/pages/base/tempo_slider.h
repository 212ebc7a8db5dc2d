// The tempo control of the pattern page, the score page and the librarian:
// the tempo's number above a slider whose bar fills from its foot as far as
// the tempo stands between the current timebase's limits. With the internal
// clock a press on the slider sets the tempo at the pointer's height as it
// moves, the pointer over the slider shows that tempo in the number, and a
// click on the number types one in.
#pragma once

#include "gfx/rect.h"
#include "shell/program_toolkit.h"

namespace kadenzo {

struct Playback;

// Where a page shows its tempo control.
struct TempoPlace {
    int number_area = -1;   // the number's clickable area; a typed tempo is entered over it
    gfx::Rect number;       // the number's frame
    // Where the number's text is centred: inside the frame on the pattern
    // page and the librarian, on the frame itself on the score page, as the
    // score page's other labels are (the text then stands a row apart).
    gfx::Rect number_text;
    gfx::Rect slider;       // the slider's frame; the bar fills its inside
};

class TempoSlider {
public:
    TempoSlider(ui::ProgramToolkit& tk, Playback& pb, const TempoPlace& place);

    // Only the internal clock takes its tempo from the page.
    bool takes_tempo() const;
    // The pointer, at its last read, is over the slider.
    bool under_pointer() const;
    // The tempo a press at the pointer's height sets: the slider's inner
    // foot is the lowest tempo of the timebase, its inner top the highest.
    int tempo_at_pointer() const;

    // The number showing the tempo, and the bar.
    void draw();
    void draw_number(int tempo);

    // The page opens: no preview stands in the number.
    void opened() { press_y_ = hover_y_ = -1; }

    // A press on the slider, which the page follows with its own loop while
    // the button is held: start_press first, then follow_press after every
    // read of the pointer; it sets the tempo whenever the pointer's y has
    // changed inside the slider, and says whether it did.
    void start_press();
    bool follow_press();

    // Without a button (the page's idle step): over the slider the number
    // previews the tempo at the pointer's height whenever its y changes;
    // once the pointer leaves, the number shows the tempo again.
    void hover();

    // A click on the number: at most three digits typed over it, clamped to
    // the timebase's limits (shown again when clamped), then applied.
    void type_number();

private:
    ui::ProgramToolkit& tk_;
    Playback& pb_;
    TempoPlace place_;
    int press_y_ = -1;  // the pointer's y when the press last set the tempo, -1 none
    int hover_y_ = -1;  // the pointer's y when the preview was drawn, -1 none
};

}  // namespace kadenzo
