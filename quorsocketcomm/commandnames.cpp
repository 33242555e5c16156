// Names of the wire commands, for the communication thread's debug output.
#include "quorsocketcomm.h"

namespace {

// One row of the lookup table. Rows are filled by position, so the code must stay ahead of the
// name.
struct CommandName {
    unsigned long command;
    // Points to a string literal, which lives as long as the program: callers may keep the pointer
    // and must not free it. The communication thread formats it into a line of at most 95
    // characters, so a very long name would be cut there.
    const wchar_t* name;
};

// Only these codes have a name in the debug output; every other code reads as "".
const CommandName kNames[] = {
    {rmtcmd_userregister, L"rmtcmd_userregister"},
    {rmtcmd_userlogon, L"rmtcmd_userlogon"},
    {rmtcmd_codelist, L"rmtcmd_codelist"},
    {rmtcmd_subscribe, L"rmtcmd_subscribe"},
    {rmtcmd_datastream, L"rmtcmd_datastream"},
    {rmtcmd_minuteactive, L"rmtcmd_minuteactive"},
    {cmd_userlogon, L"cmd_userlogon"},
    {cmd_filedown, L"cmd_filedown"},
    {cmd_activeping, L"cmd_activeping"},
    {cmd_codelist, L"cmd_codelist"},
    {cmd_marketsubscribe, L"cmd_marketsubscribe"},
    {cmd_publishmarket, L"cmd_publishmarket"},
    {cmd_marketdata, L"cmd_marketdata"},
    {cmd_marketall, L"cmd_marketall"},
    {cmd_listsort, L"cmd_listsort"},
    {cmd_minutedata, L"cmd_minutedata"},
    {cmd_marketprev100, L"cmd_marketprev100"},
    {cmd_mastercode, L"cmd_mastercode"},
    {cmd_stockseed, L"cmd_stockseed"},
    {cmd_componentmember, L"cmd_componentmember"},
    {cmd_mflowsubscribe, L"cmd_mflowsubscribe"},
    {cmd_publishmflow, L"cmd_publishmflow"},
    {cmd_marketmflow, L"cmd_marketmflow"},
    {cmd_minutemflow, L"cmd_minutemflow"},
    {cmd_minutesubscribe, L"cmd_minutesubscribe"},
    {cmd_publishminute, L"cmd_publishminute"},
    {cmd_mflow_minutesub, L"cmd_mflow_minutesub"},
    {cmd_pub_minutemflow, L"cmd_pub_minutemflow"},
    {cmd_historydata, L"cmd_historydata"},
    {cmd_historydata_collecter, L"cmd_historydata_collecter"},
    {cmd_minutedata_collecter, L"cmd_minutedata_collecter"},
    {cmd_marketdata_collecter, L"cmd_marketdata_collecter"},
    {cmd_historydata_processor, L"cmd_historydata_processor"},
    {cmd_minutedata_processor, L"cmd_minutedata_processor"},
    {cmd_marketdata_processor, L"cmd_marketdata_processor"},
    {cmd_period_minutedata, L"cmd_period_minutedata"},
    {cmd_marketserial, L"cmd_marketserial"},
    {cmd_minuteserial, L"cmd_minuteserial"},
    {cmd_minutedata_nohwnd, L"cmd_minutedata_nohwnd"},
    {cmd_marketdata_nohwnd, L"cmd_marketdata_nohwnd"},
};

}  // namespace

// Safe to call from several threads at once, since it only reads a constant table.
const wchar_t* quorCommandName(unsigned long command) {
    // Rows are tried in order, so if two ever held the same code the earlier name would win.
    for (const CommandName& entry : kNames)
        if (entry.command == command) return entry.name;
    // Returns an empty string and not null because the caller passes the result straight to %s: an
    // unlisted code with 12 payload bytes prints as "post_command-,12".
    return L"";
}
