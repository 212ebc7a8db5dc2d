// Filling the shared dialog hooks from the libraries that own the dialogs.
#include "app/page_dialogs.h"

#include "app/program.h"
#include "files/file_management.h"

namespace kadenzo {

ui::PageDialogs make_page_dialogs(Program& program) {
    ui::PageDialogs d;
    (void)program;
    d.delete_files = [](ui::Toolkit& tk) { return delete_files_dialog(tk); };
    d.rename_files = [](ui::Toolkit& tk) { return rename_files_dialog(tk); };
    return d;
}

}  // namespace kadenzo
