// Drawing the MIDI-file load page: the title band, the buttons, the file
// information, the import filters and the track list with its scroll bar.
// Every drawing operation polls the playback tick.
#include <algorithm>
#include <cstring>
#include <string>

#include "pages/midiload/smf_load_layout.h"
#include "pages/midiload/smf_load_page.h"
#include "toolkit/draw.h"
#include "toolkit/input.h"

namespace kadenzo::midiload {

namespace {

// Both tables are indexed by the import choice, 0 to 2, in draw_choices.
constexpr const char* kMeterLabels[] = {"Use Existing Meter", "Use New Design", "Use Best Fit"};
constexpr const char* kKitLabels[] = {"Use Existing Drum Kit", "Use New Design", "Use Best Fit"};

// A band in reversed colours with its title centred, as a dialog's.
void title_band(ui::ProgramToolkit& tk, const gfx::Rect& band, std::string_view title) {
    // Pen and background are swapped for the reversed band, and the normal colours are restored
    // before the frame is drawn.
    tk.pen_word = tk.color_background;
    tk.back_word = tk.color_foreground;
    ui::draw_label(tk, band, title);
    ui::use_normal_colours(tk);
    ui::frame_box(tk, band, 1);
}

// As much of the text as fits the field's inside after its leading space.
std::string fitted(ui::ProgramToolkit& tk, const gfx::Rect& field, std::string text) {
    // The room is the field's width less 2 for the frame and less one space's width. Characters
    // are dropped from the end until the text fits, which can leave it empty.
    const int room = field.width() - 2 - ui::text_width(tk, " ");
    while (!text.empty() && ui::text_width(tk, text) > room) text.pop_back();
    return text;
}

}  // namespace

void SmfLoadPage::redraw(const gfx::Rect* rect, int flags) {
    // A rectangle or kRedrawAll redraws the whole screen, clipped to the rectangle when one is
    // given. Otherwise only the flagged parts are drawn; for example, kRedrawButtons|kRedrawTracks
    // redraws the Load and All buttons and the track list.
    if (rect || flags == kRedrawAll) {
        if (rect) tk_.kit.set_clip(*rect);
        draw_screen();
        tk_.kit.reset_clip();
    } else {
        if (flags & kRedrawButtons) {
            // Load and All are dimmed while no file is held.
            draw_button(kAreaLoad, "Load", !has_file());
            draw_button(kAreaAllTracks, "All", !has_file());
        }
        if (flags & kRedrawFileInfo) draw_file_info();
        if (flags & kRedrawFilters) draw_filters();
        if (flags & kRedrawTracks) draw_tracks();
    }
    ui::present(tk_);
}

void SmfLoadPage::draw_screen() {
    // A playback tick is polled before the clear.
    ui::tick(tk_);
    ui::clear_screen(tk_);
    title_band(tk_, kTitleBand, "Load MIDI File");
    ui::frame_box(tk_, kFrame, 2);
    draw_button(kAreaViewFiles, "View Files...");
    draw_button(kAreaLoad, "Load", !has_file());
    draw_button(kAreaCancel, "Cancel");
    draw_button(kAreaDesignMeter, "Design Meter...");
    draw_button(kAreaDesignKit, "Design Kit...");
    draw_button(kAreaLoadKit, "Load Kit...");
    draw_share();
    draw_file_info();
    draw_filters();
    draw_tracks();
}

void SmfLoadPage::draw_button(int id, std::string_view label, bool dimmed) {
    const gfx::Rect r = area_rect(id);
    ui::frame_box(tk_, r, 1);
    ui::draw_label(tk_, r, label);
    // The grey goes over the label already drawn.
    if (dimmed) ui::grey_inside(tk_, r);
}

// A framed box with the check mark (character 22) when repeated measures
// share their patterns.
void SmfLoadPage::draw_share() {
    ui::draw_text(tk_, kShareBox.x1, kShareCaptionY, "Repeated Measures");
    // Erasing before framing removes any earlier check mark.
    ui::erase_box(tk_, kShareBox);
    ui::frame_box(tk_, kShareBox, 1);
    if (share_measures_) ui::draw_label(tk_, kShareBox, "\x16");
    ui::draw_text(tk_, kShareBox.x2 + 6, kShareBox.y1 + 4, "Share Patterns");
}

void SmfLoadPage::draw_file_info() {
    title_band(tk_, kInfoTitle, "File Information");
    ui::erase_box(tk_, kInfoBody);
    ui::frame_box(tk_, kInfoBody, 1);
    ui::draw_text(tk_, 201, 288, "File:");
    ui::draw_text(tk_, 185, 270, "Format:");
    ui::draw_text(tk_, 185, 252, "Tracks:");
    std::string name, format, tracks;
    // Without a file, all three fields are drawn empty.
    if (has_file()) {
        const FileName& buffer = ctx().settings.midi_file_name;
        // strnlen caps the name at the buffer's size when it holds no terminator.
        name.assign(buffer.data(), ::strnlen(buffer.data(), buffer.size()));
        format = std::to_string(file_.format);
        tracks = std::to_string(file_.tracks.size());
    }
    for (const gfx::Rect* r : {&kFileNameField, &kFormatField, &kTracksField}) ui::frame_box(tk_, *r, 1);
    // Only the file name is cut to fit; the format and track count are drawn whole.
    ui::draw_field(tk_, kFileNameField, fitted(tk_, kFileNameField, name));
    ui::draw_field(tk_, kFormatField, format);
    ui::draw_field(tk_, kTracksField, tracks);
}

void SmfLoadPage::draw_channel(int c) {
    const gfx::Rect r = area_rect(kAreaChannel + c);
    ui::frame_box(tk_, r, 1);
    // Channels are labelled from 1, so channel 0 shows "1"; a nonzero filter entry inverts the
    // box.
    ui::draw_label(tk_, r, std::to_string(c + 1));
    if (ctx().import.channel_filter[c]) ui::invert_inside(tk_, r);
}

void SmfLoadPage::draw_choices() {
    const ImportSettings& im = ctx().import;
    for (int i = 0; i < 3; ++i) {
        const gfx::Rect meter = area_rect(kAreaMeterChoice + i);
        // The option whose index equals the stored choice is drawn selected.
        ui::option_button(tk_, meter, im.import_meter_choice == i);
        ui::draw_text(tk_, 222, meter.y1 + 1, kMeterLabels[i]);
        const gfx::Rect kit = area_rect(kAreaKitChoice + i);
        ui::option_button(tk_, kit, im.import_kit_choice == i);
        ui::draw_text(tk_, 222, kit.y1 + 1, kKitLabels[i]);
    }
}

void SmfLoadPage::draw_filters() {
    title_band(tk_, kFiltersTitle, "Import Filters");
    // All three sections are erased and framed before their contents are drawn.
    for (const gfx::Rect* r : {&kChannelSection, &kMeterSection, &kKitSection}) {
        ui::erase_box(tk_, *r);
        ui::frame_box(tk_, *r, 1);
    }
    ui::draw_text(tk_, 185, 192, "Use Channels");
    for (int c = 0; c < kChannels; ++c) draw_channel(c);
    draw_button(kAreaAllChannels, "All");
    ui::draw_text(tk_, 185, 130, "Pattern Meter");
    ui::draw_text(tk_, 185, 61, "Drum Kit");
    draw_choices();
}

void SmfLoadPage::draw_track_row(int row) {
    const gfx::Rect number = track_number_cell(row);
    const gfx::Rect name = track_name_cell(row);
    // Both cells are erased as one box and reframed before the contents go in. Row maps to track
    // first_track_ + row: with first_track_ 5, row 2 shows track 7, labelled "8".
    ui::erase_box(tk_, gfx::Rect(number.x1, number.y1, name.x2, name.y2));
    ui::frame_box(tk_, number, 1);
    ui::frame_box(tk_, name, 1);
    const int t = first_track_ + row;
    // Rows past the last track are left as empty frames.
    if (t >= static_cast<int>(file_.tracks.size())) return;
    ui::draw_label(tk_, number, std::to_string(t + 1));
    ui::draw_field(tk_, name, file_.tracks[t].name.data());
    // A selected track has both its cells inverted.
    if (track_on_[t]) {
        ui::invert_inside(tk_, number);
        ui::invert_inside(tk_, name);
    }
}

void SmfLoadPage::draw_thumb() {
    const gfx::Rect bar = area_rect(kAreaBar);
    ui::erase_box(tk_, bar);
    ui::frame_box(tk_, bar, 1);
    // The thumb's place comes from thumb_rect with the first shown track and the track count; it
    // is framed and then inverted.
    const gfx::Rect thumb = thumb_rect(first_track_, static_cast<int>(file_.tracks.size()));
    ui::frame_box(tk_, thumb, 1);
    ui::invert_inside(tk_, thumb);
}

void SmfLoadPage::draw_tracks() {
    title_band(tk_, kTracksTitle, "Track Filter");
    draw_button(kAreaAllTracks, "All", !has_file());
    ui::frame_box(tk_, kTrackList, 1);
    for (int row = 0; row < kTrackRows; ++row) draw_track_row(row);
    // Each arrow box is erased and framed before its arrow is drawn.
    for (const int id : {kAreaUp, kAreaDown}) {
        const gfx::Rect r = area_rect(id);
        ui::erase_box(tk_, r);
        ui::frame_box(tk_, r, 1);
        ui::draw_arrow(tk_, r, id == kAreaUp ? ui::Arrow::up : ui::Arrow::down);
    }
    draw_thumb();
}

}  // namespace kadenzo::midiload
