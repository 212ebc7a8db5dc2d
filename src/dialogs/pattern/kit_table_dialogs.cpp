// The kit tables: "Edit Drum Kit Settings" (the current pattern's lines with
// their ports) and "Design Drum Kit" (the DrumKit). Both edit a copy of the
// 20 lines: a click on a cell types a name or a number into it, the number
// buttons set one column for all lines, "OK" stores the copy.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "dialogs/pattern/kit_dialogs.h"
#include "dialogs/pattern/name_entry.h"
#include "dialogs/pattern/pattern_dialogs.h"
#include "toolkit/dbox.h"
#include "toolkit/draw.h"
#include "toolkit/modal.h"

namespace kadenzo::pattern {

namespace {

// A cell column's horizontal span and its heading.
struct Column {
    int x1, x2;
    const char* heading;
};

// Where one kind of table puts its parts.
struct TableLayout {
    const char* title;
    gfx::Rect box;
    int row_y1;        // row i spans row_y1 - 13 i .. row_y1 + 13 - 13 i
    int heading_y;
    std::array<Column, 4> columns;  // name, channel, key, port (x2 0: none)
    int group_x;       // number buttons: four columns of 24 x 15 from here
    int channel_group_y1;  // the first row of channel buttons
    int port_group_y1;     // the first row of port buttons (0: none)
    gfx::Rect ok, cancel;
};

// The edit layout has a port column and port buttons. The design layout has x2 0 for the port
// column and port_group_y1 0, so has_ports() is false for it.
const TableLayout kEditLayout{
    "Edit Drum Kit Settings", gfx::Rect(106, 2, 608, 326), 268, 283,
    {{{146, 246, "Name"}, {253, 293, "Chan"}, {293, 333, "Key"}, {340, 380, "Port"}}},
    451, 249, 159, gfx::Rect(451, 83, 531, 100), gfx::Rect(451, 51, 531, 68)};

const TableLayout kDesignLayout{
    "Design Drum Kit", gfx::Rect(130, 10, 590, 326), 272, 287,
    {{{175, 275, "Line Name"}, {283, 323, "Chan"}, {331, 371, "Key"}, {0, 0, nullptr}}},
    435, 195, 0, gfx::Rect(444, 83, 524, 100), gfx::Rect(444, 51, 524, 68)};

constexpr int kColumns = 4;
// For example, line index 3 in the key column is button 4 * 3 + 2 = 14. The port button indices
// are reserved even in a layout without ports, so "OK" and "Cancel" keep the same numbers.
constexpr int kCells = kLineCount * kColumns;  // button = 4 x line + column
constexpr int kChannelFirst = kCells;
constexpr int kPortFirst = kChannelFirst + 16;
constexpr int kTableOk = kPortFirst + 16;
constexpr int kTableCancel = kTableOk + 1;
constexpr int kTableButtons = kTableCancel + 1;
constexpr int kName = 0, kChannel = 1, kKey = 2, kPort = 3;

// One line of the working copy. The dialog writes it back only on "OK".
struct TableLine {
    std::array<char, 12> name{};
    int channel = 0;  // 0..15
    int key = 0;
    int port = 1;     // 1..16
};

class KitTableDialog {
public:
    // The lines are taken by value, so edits reach the model only through the callers. ports_ caps
    // both the port cells and the port buttons.
    KitTableDialog(ui::ProgramToolkit& tk, const TableLayout& layout, std::array<TableLine, kLineCount> lines)
        : tk_(tk), l_(layout), lines_(lines), ports_(output_port_count(tk.ctx)) {}
    // true when closed by "OK"; the edited lines are then in lines().
    bool run();
    const std::array<TableLine, kLineCount>& lines() const { return lines_; }

private:
    bool has_ports() const { return l_.port_group_y1 != 0; }
    const gfx::Rect& button(int i) const { return tk_.dbox.br[i]; }
    void layout();
    void draw();
    void draw_cell(int line, int column);
    void edit_cell(int line, int column);
    void set_all(int column, int value);

    ui::ProgramToolkit& tk_;
    // Refers to one of the namespace-level layouts, which outlive the dialog.
    const TableLayout& l_;
    std::array<TableLine, kLineCount> lines_;
    const int ports_;
};

void KitTableDialog::layout() {
    ui::dbox_open(tk_, kTableButtons, l_.box.x1, l_.box.y1, l_.box.x2, l_.box.y2);
    for (int i = 0; i < kLineCount; ++i) {
        const int y1 = l_.row_y1 - 13 * i;
        for (int c = 0; c < kColumns; ++c)
            if (l_.columns[c].x2 != 0) ui::dbox_button(tk_, kColumns * i + c, l_.columns[c].x1, y1, l_.columns[c].x2, y1 + 13, "");
    }
    for (int n = 0; n < 16; ++n) {
        const int x = l_.group_x + 24 * (n % 4);
        const int dy = 15 * (n / 4);
        const std::string label = std::to_string(n + 1);
        // Channel and port buttons share labels and rows, four per row going down. For example, n
        // = 5 sits at group_x + 24, 15 pixels below the first row.
        ui::dbox_button(tk_, kChannelFirst + n, x, l_.channel_group_y1 - dy, x + 24, l_.channel_group_y1 + 15 - dy, label);
        if (has_ports())
            ui::dbox_button(tk_, kPortFirst + n, x, l_.port_group_y1 - dy, x + 24, l_.port_group_y1 + 15 - dy, label);
    }
    ui::dbox_button(tk_, kTableOk, l_.ok.x1, l_.ok.y1, l_.ok.x2, l_.ok.y2, "OK");
    ui::dbox_button(tk_, kTableCancel, l_.cancel.x1, l_.cancel.y1, l_.cancel.x2, l_.cancel.y2, "Cancel");
}

void KitTableDialog::draw() {
    layout();
    ui::dbox_draw(tk_, 1, 3, l_.title);
    for (const Column& c : l_.columns)
        if (c.heading) ui::draw_text(tk_, c.x1 + 1, l_.heading_y, c.heading);
    for (int i = 0; i < kLineCount; ++i) {
        // Line numbers end 8 pixels left of the name column, 3 pixels above the row's base.
        ui::draw_text(tk_, l_.columns[0].x1 - 8 - ui::text_width(tk_, std::to_string(i + 1)), l_.row_y1 - 13 * i + 3,
                      std::to_string(i + 1));
        for (int c = 0; c < kColumns; ++c)
            if (l_.columns[c].x2 != 0) draw_cell(i, c);
    }
    const gfx::Rect& first = button(kChannelFirst);
    if (has_ports()) {
        ui::draw_text(tk_, first.x1 - 3, first.y2 + 4, "Set All Chans");
        const gfx::Rect& ports = button(kPortFirst);
        ui::draw_text(tk_, ports.x1 - 3, ports.y2 + 4, "Set All Ports");
        // Ports above the driver's count are greyed, and run ignores clicks on them.
        for (int n = ports_; n < 16; ++n) ui::grey_inside(tk_, button(kPortFirst + n));
    } else {
        // Without a port group, the channel buttons get a fixed frame and caption.
        ui::frame_box(tk_, gfx::Rect(421, 155, 545, 259), 1);
        ui::draw_text(tk_, 432, 242, "Set All Lines");
        ui::draw_text(tk_, 444, 230, "to Channel");
    }
}

void KitTableDialog::draw_cell(int line, int column) {
    const gfx::Rect& r = button(kColumns * line + column);
    const TableLine& t = lines_[line];
    std::string text;
    // The name is bounded by strnlen in case it fills its array. The channel is shown 1-based.
    if (column == kName) text.assign(t.name.data(), ::strnlen(t.name.data(), t.name.size()));
    if (column == kChannel) text = std::to_string(t.channel + 1);
    if (column == kKey) text = std::to_string(t.key);
    if (column == kPort) text = std::to_string(t.port);
    ui::draw_field(tk_, r, text);
}

void KitTableDialog::edit_cell(int line, int column) {
    const int index = kColumns * line + column;
    TableLine& t = lines_[line];
    if (column == kName) edit_name_field(tk_, button(index), t.name);
    // The channel is edited as 1..16 and stored back 0-based, the key as 0..127, and the port as
    // 1..ports_. The cell is redrawn afterwards whatever was typed.
    if (column == kChannel) t.channel = ui::edit_value(tk_, index, t.channel + 1, 1, 16, 2) - 1;
    if (column == kKey) t.key = ui::edit_value(tk_, index, t.key, 0, 127, 3);
    if (column == kPort) t.port = ui::edit_value(tk_, index, t.port, 1, ports_, 2);
    draw_cell(line, column);
}

void KitTableDialog::set_all(int column, int value) {
    const int first = column == kChannel ? kChannelFirst : kPortFirst;
    // The clicked button is inverted while the column is rewritten, then inverted back, so it only
    // flashes.
    ui::invert_inside(tk_, button(first + value));
    for (int i = 0; i < kLineCount; ++i) {
        if (column == kChannel) lines_[i].channel = value;
        else lines_[i].port = value + 1;
        draw_cell(i, column);
    }
    ui::invert_inside(tk_, button(first + value));
}

bool KitTableDialog::run() {
    draw();
    // Returns modal_loop's result. The dialog box is left open, so each caller closes it.
    return ui::modal_loop(tk_, kTableOk, kTableCancel, [this](const ui::DialogEvent& e) {
        if (!e.click || e.hit < 0) return;
        if (e.hit < kCells) edit_cell(e.hit / kColumns, e.hit % kColumns);
        else if (e.hit < kPortFirst) set_all(kChannel, e.hit - kChannelFirst);
        else if (e.hit < kTableOk && e.hit - kPortFirst < ports_) set_all(kPort, e.hit - kPortFirst);
    });
}

// The lowest set bit, as a 1-based port; for example, 0x0006 gives 2. An empty mask gives port 1.
int port_of(uint16_t mask) {
    for (int k = 0; k < 16; ++k)
        if (mask & (1u << k)) return k + 1;
    return 1;
}

}  // namespace

int kit_edit_dialog(ui::ProgramToolkit& tk) {
    Pattern& pattern = tk.ctx.patterns[tk.ctx.settings.current_pattern];
    std::array<TableLine, kLineCount> lines;
    for (int i = 0; i < kLineCount; ++i) {
        const PatternLine& l = pattern.lines[i];
        // The channel is masked to 0..15. The signed key goes through uint8_t before the mask, so
        // -1 becomes 255 & 127 = 127.
        lines[i] = {l.name, l.channel & 15, static_cast<uint8_t>(l.key) & 127, port_of(l.port_mask)};
    }
    KitTableDialog dialog(tk, kEditLayout, lines);
    if (!dialog.run()) {
        ui::dbox_close(tk, 0);
        return 0;
    }
    for (int i = 0; i < kLineCount; ++i) {
        const TableLine& t = dialog.lines()[i];
        PatternLine& l = pattern.lines[i];
        l.name = t.name;
        l.channel = static_cast<uint8_t>(t.channel);
        l.key = static_cast<int8_t>(t.key);
        // The port goes back as a mask with a single bit, so any other port bits the line had are
        // dropped.
        l.port_mask = static_cast<uint16_t>(1u << (t.port - 1));
    }
    tk.ctx.settings.work_changed = 1;
    // On "OK" the line column is always redrawn, whatever was edited.
    ui::dbox_close(tk, kRedrawLineColumn);
    return kRedrawLineColumn;
}

int kit_design_dialog(ui::ProgramToolkit& tk) {
    DrumKit& kit = tk.ctx.kit;
    std::array<TableLine, kLineCount> lines;
    // Port 1 is only a placeholder: the design table has no port column, and the port is not
    // stored back.
    for (int i = 0; i < kLineCount; ++i) lines[i] = {kit.lines[i].name, kit.lines[i].channel & 15, kit.lines[i].key & 127, 1};
    KitTableDialog dialog(tk, kDesignLayout, lines);
    if (dialog.run()) {
        for (int i = 0; i < kLineCount; ++i) {
            kit.lines[i].name = dialog.lines()[i].name;
            kit.lines[i].channel = static_cast<int16_t>(dialog.lines()[i].channel);
            kit.lines[i].key = static_cast<int16_t>(dialog.lines()[i].key);
        }
        tk.ctx.settings.work_changed = 1;
    }
    // The box is closed whether or not "OK" was pressed.
    ui::dbox_close(tk, 0);
    return 0;
}

}  // namespace kadenzo::pattern
