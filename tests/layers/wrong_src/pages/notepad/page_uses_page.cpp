// A page that includes another page's header: pages only build on what is
// below them.
#include "pages/notepad/notepad_page.h"
#include "pages/pattern/pattern_page.h"
