/*
 * Holds compile-time constants only, so including it adds no state. The codes fall into separate
 * numeric ranges, and each value is distinct, which lets a receiver choose a handler from the code
 * alone. Changing a value changes what both ends of the connection must agree on.
 */
#pragma once
// Command codes of the wire protocol (the first field of every frame header) and the fixed
// sizes of the login exchange.
#include <cstdint>

// Zero is a real command here, so a zero-filled header reads as the end of the session and not as
// "no command".
constexpr uint32_t cmd_session_end = 0x0;   // from the server: the session is over (logged in elsewhere)

// These codes are not interchangeable with the cmd_ ones of similar name: rmtcmd_userlogon is 0x2,
// cmd_userlogon 0x10001.
constexpr uint32_t rmtcmd_userregister = 0x1;
constexpr uint32_t rmtcmd_userlogon = 0x2;
constexpr uint32_t rmtcmd_codelist = 0x3;
constexpr uint32_t rmtcmd_subscribe = 0x4;
constexpr uint32_t rmtcmd_datastream = 0x5;
constexpr uint32_t rmtcmd_minuteactive = 0x6;

constexpr uint32_t cmd_userlogon = 0x10001;
constexpr uint32_t cmd_filedown = 0x10002;
constexpr uint32_t cmd_activeping = 0x10003;
constexpr uint32_t cmd_upgradeinfo = 0x10005;

constexpr uint32_t cmd_codelist = 0x20001;
constexpr uint32_t cmd_marketsubscribe = 0x20002;
constexpr uint32_t cmd_publishmarket = 0x20003;
constexpr uint32_t cmd_marketdata = 0x20004;
constexpr uint32_t cmd_marketall = 0x20005;
constexpr uint32_t cmd_listsort = 0x20006;
constexpr uint32_t cmd_minutedata = 0x20007;
constexpr uint32_t cmd_marketprev100 = 0x20008;
constexpr uint32_t cmd_mastercode = 0x20009;
constexpr uint32_t cmd_stockseed = 0x2000A;
constexpr uint32_t cmd_componentmember = 0x2000B;
constexpr uint32_t cmd_marketbreadth = 0x2000C;
constexpr uint32_t cmd_financebase = 0x2000D;
constexpr uint32_t cmd_stockdividend = 0x2000E;
constexpr uint32_t cmd_mflowsubscribe = 0x20011;
constexpr uint32_t cmd_publishmflow = 0x20012;
constexpr uint32_t cmd_marketmflow = 0x20013;
constexpr uint32_t cmd_minutemflow = 0x20014;
constexpr uint32_t cmd_minutesubscribe = 0x20015;
constexpr uint32_t cmd_publishminute = 0x20016;
constexpr uint32_t cmd_mflow_minutesub = 0x20017;
constexpr uint32_t cmd_pub_minutemflow = 0x20018;
constexpr uint32_t cmd_historydata = 0x20021;
// The order here is history, minute, market, but the _nohwnd codes run minute, market, history, so
// one group cannot be derived from another by a fixed offset.
constexpr uint32_t cmd_historydata_collecter = 0x20023;
constexpr uint32_t cmd_minutedata_collecter = 0x20024;
constexpr uint32_t cmd_marketdata_collecter = 0x20025;
constexpr uint32_t cmd_historydata_processor = 0x20026;
constexpr uint32_t cmd_minutedata_processor = 0x20027;
constexpr uint32_t cmd_marketdata_processor = 0x20028;
constexpr uint32_t cmd_period_minutedata = 0x20030;
constexpr uint32_t cmd_marketserial = 0x20031;
constexpr uint32_t cmd_minuteserial = 0x20032;
constexpr uint32_t cmd_minutedata_nohwnd = 0x20034;
constexpr uint32_t cmd_marketdata_nohwnd = 0x20035;
constexpr uint32_t cmd_historydata_nohwnd = 0x20036;
constexpr uint32_t cmd_accountsubmit = 0x4000001;
constexpr uint32_t cmd_verifycode_check = 0x4000003;
constexpr uint32_t cmd_verifycode_request = 0x4000004;

constexpr uint32_t kLoginRequestSize = 113;   // payload of cmd_userlogon
// A minimum, so a longer reply is valid too. The status fills bytes 0 to 3, leaving at least 553
// bytes after it.
constexpr uint32_t kLoginReplySize = 557;     // at least this many bytes come back; u32 status first
constexpr uint32_t kActivePingReplySize = 260;

// Login reply statuses that the connection itself reports.
constexpr uint32_t kLoginStatusConnectionLost = 12;
constexpr uint32_t kLoginStatusLoggedInElsewhere = 13;
