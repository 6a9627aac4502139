#include "sim/host/web/page_commands.h"

namespace sim::web {

bool parsePageCommand(std::string_view, unsigned, unsigned, PageCommand&, std::string& why) {
    why = "not built yet";
    return false;
}

} // namespace sim::web
