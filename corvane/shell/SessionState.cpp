/*
 * Holds the session's shared values, tracks the reference data still to come as a bit mask, and
 * turns result codes into messages for the user.
 */
#include "SessionState.h"

int g_visitorLogin = 0;
int g_userLevel = 0;
const std::wstring g_serviceContactText;
std::vector<char> g_loginReply;
unsigned g_referenceMissing = 0;

void noteReference(unsigned bit, bool answered) {
    // Touches no other bit: with 5 set, an answered 4 leaves 1.
    if (answered) g_referenceMissing &= ~bit;
    else g_referenceMissing |= bit;
}

std::wstring loginResultText(int code) {
    switch (code) {
    case 1: return L"您的帐号不存在，请重新输入！";
    case 2: return L"您的账号已存在，请重新输入！";
    case 3: return L"输入密码错误，请重新输入！";
    case 6: return L"您的帐号被禁用，请联系客服！";
    case 7: return L"您的账户权限不够，请联系客服！";
    case 8: return L"文件读取失败，请稍候重试！";
    case 9: return L"系统版本不匹配，请联系客服！";
    case 11: return L"本地缓存问题，请联系客服！";
    case 12: return L"连接中断，请检查网络设置！";
    case 13: return L"您的账户在另一地点登录，您被迫下线！";
    case 100: return L"服务器返回的数据有误，请稍候重试！";
    default: return L"发现网络问题，请联系客服！";
    }
}
