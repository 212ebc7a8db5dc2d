// Filling the shared dialog hooks from the libraries that own the dialogs.
#include "app/page_dialogs.h"

#include "app/program.h"

namespace kadenzo {

ui::PageDialogs make_page_dialogs(Program& program) {
    ui::PageDialogs d;
    (void)program;
    return d;
}

}  // namespace kadenzo
