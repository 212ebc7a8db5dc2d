// The real pages the program runs, registered once start-up has built the
// toolkit and the playback; a page number without one runs a plain page.
#pragma once

namespace kadenzo {

class Program;

void register_pages(Program& program);

}  // namespace kadenzo
