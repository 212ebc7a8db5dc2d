// Filling the shared dialog hooks from the libraries that own the dialogs.
#include "app/page_dialogs.h"

#include "app/program.h"
#include "pattern/pattern_dialogs.h"

namespace kadenzo {

ui::PageDialogs make_page_dialogs(Program& program) {
    ui::PageDialogs d;
    (void)program;
    d.clear_score = [](ui::Toolkit& tk) { return pattern::clear_dialog(tk, pattern::ClearWhat::score); };
    return d;
}

}  // namespace kadenzo
