#include <iterator>
#include <string_view>

#include "player/app/dos_program.h"

namespace korvan {

namespace {

// Code page 437 texts; 0xFE is the small filled square around the program's name.
constexpr std::string_view syntax_lead = "\n\n";
constexpr std::string_view messages[] = {
    "[\xFE"
    "korvan\xFE] ERROR 000 : Wrong Syntax \n\n",
    "[\xFE"
    "korvan\xFE] ERROR 001 : Module not found \n",
    "[\xFE"
    "korvan\xFE] ERROR 002 : Out of memory loading Pattern-Data ... \n",
    "[\xFE"
    "korvan\xFE] ERROR 003 : Out of memory loading Instrument Data ... \n",
    "[\xFE"
    "korvan\xFE] ERROR 004 : Out of memory loading Sample Data ... \n",
    "[\xFE"
    "korvan\xFE] ERROR 005 : Not an XM module \n",
};
constexpr auto last_error = static_cast<std::int32_t>(std::size(messages)) - 1;
constexpr std::string_view usage = "USAGE: korvan [MODULENAME.XM]\n\n";

} // namespace

void DosProgram::korerror(std::int32_t errornumber) const {
    if (errornumber == 0) dos.console_write(syntax_lead);
    if (errornumber >= 0 && errornumber <= last_error) dos.console_write(messages[errornumber]);
    if (errornumber == 0) dos.console_write(usage);
    throw FatalError{errornumber};
}

} // namespace korvan
