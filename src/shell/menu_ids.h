// Names of the four pages' menus and entries, so that page code reads
// `mb.chose(pattern_menu::kEdit, pattern_menu::edit::kOffsetLine)` instead of
// menu and entry numbers. The numbers are the positions in the menu tables.
#pragma once

namespace kadenzo::ui {

// The Page menu, the same on every page: entry n goes to page n.
namespace page_menu {
// Entry n here is the page index page_at(n) takes, and the number ScorePage::on_menu compares with
// PageId.
enum Entry : int { kPatternPage = 0, kScorePage = 1, kLibrarian = 2, kNotepad = 3 };
}

namespace pattern_menu {
enum Menu : int { kFiles = 0, kPage = 1, kEdit = 2, kSettings = 3, kOptions = 4, kDisplay = 5 };
namespace files {
// Skipped numbers are table positions with no named entry. Each value must stay equal to its
// position, so a new row in a menu table shifts every later value.
enum Entry : int {
    kLoadDocument = 0, kLoadDrumKit = 1, kLoadMidiFile = 2, kLoadScore = 3,
    kSaveDocument = 5, kSaveDrumKit = 6, kSaveMidiFile = 7, kSaveScore = 8, kSaveAudio = 9,
    kDeleteFiles = 11, kRenameFiles = 12,
    kInterfaces = 14,
    kQuit = 16,
};
}
namespace edit {
enum Entry : int {
    kInsertBeat = 0, kAppendBeat = 1, kClearBeat = 2, kDeleteBeat = 3,
    kCopyLine = 5, kMoveLine = 6, kOffsetLine = 7, kClearLine = 8, kSortLines = 9,
    kCopyPattern = 11, kClearPattern = 12,
};
}
namespace settings {
enum Entry : int {
    kPatternMeter = 0, kSwing = 1, kScalings = 2, kProgramSets = 3, kDrumKit = 4, kCopyDrumKit = 5,
    kSetAllChannels = 7, kSetAllPorts = 8,
    kLoudness = 10,
    kMetronome = 12, kInputPort = 13, kThru = 14, kStartStop = 15, kClock = 16,
};
}
namespace options {
enum Entry : int {
    // kStartAtMeasure to kStartAtDivision must stay consecutive, because menu_rules adds the
    // StartPlayAt value to kStartAtMeasure.
    kStartAtMeasure = 0, kStartAtBeat = 1, kStartAtDivision = 2,
    kAutoFill = 4, kProgramSets = 5,
    kRecording = 7, kExternalControl = 8, kControlOptions = 9,
};
}
namespace display {
enum Entry : int {
    // kLineNames to kMuteSolo are marked as kLineNames plus line_info_mode (0 to 4). kBallOff to
    // kBallOnDivision are marked as kBallOff plus ball_mode (0 to 2).
    kLineNames = 0, kChannelKey = 1, kOutputPort = 2, kAutoFill = 3, kMuteSolo = 4,
    kBallOff = 6, kBallOnBeat = 7, kBallOnDivision = 8,
    kColors = 10,
};
}
}  // namespace pattern_menu

namespace score_menu {
enum Menu : int { kFiles = 0, kPage = 1, kEdit = 2, kSettings = 3, kOptions = 4, kDisplay = 5 };
namespace files {
enum Entry : int {
    kLoadDocument = 0, kLoadScore = 1,
    kSaveDocument = 3, kSaveMidiFile = 4, kSaveScore = 5, kSaveAudio = 6,
    kDeleteFiles = 8, kRenameFiles = 9,
    kQuit = 11,
};
}
namespace edit {
enum Entry : int {
    kInsertMeasures = 0, kAppendMeasures = 1, kClearMeasures = 2, kDeleteMeasures = 3,
    kClearScore = 5,
    kGoToBeginning = 7, kGoToEnd = 8,
};
}
namespace settings {
// kMetronome to kClock (3 to 7) are looped over in score_interface_rules and index
// ScorePage::on_menu's eight-slot table, so they must stay consecutive.
enum Entry : int {
    kScalings = 0, kSwing = 1,
    kMetronome = 3, kInputPort = 4, kThru = 5, kStartStop = 6, kClock = 7,
};
}
namespace options {
enum Entry : int {
    // kPlayAll to kPlaySection must match the PlayRange order, since both score_marks and
    // set_range_mode add the mode to kPlayAll.
    kPlayAll = 0, kPlayFromViewed = 1, kPlayViewed = 2, kPlaySection = 3, kSetSection = 4,
    kLoop = 6,
    kAutoFill = 8, kProgramSets = 9,
    kExternalControl = 11, kControlOptions = 12,
};
}
namespace display {
// 1 and 3 are positions with no named entry.
enum Entry : int { kMeasureNumbers = 0, kScrollDuringPlay = 2, kDisplayColors = 4, kPatternColors = 5 };
}
}  // namespace score_menu

namespace librarian_menu {
enum Menu : int { kFiles = 0, kPage = 1 };
namespace files {
enum Entry : int {
    kViewDocument = 0, kLoadDocument = 2, kSaveDocument = 4,
    kDeleteFiles = 6, kRenameFiles = 7, kQuit = 9,
};
}
}  // namespace librarian_menu

namespace notepad_menu {
enum Menu : int { kFiles = 0, kPage = 1 };
namespace files {
enum Entry : int { kSaveText = 0, kQuit = 2 };
}
}  // namespace notepad_menu

}  // namespace kadenzo::ui
