// XML helpers through the platform's MSXML: a file written, read back, walked and edited; failures
// answer false with empty outputs; COM is left as the calling thread had it.
#include <gtest/gtest.h>

#include <windows.h>

#include <objbase.h>

#include <string>
#include <thread>

#include "quorXml.h"
#include "testkit.h"

namespace {

// Converts UTF-16 text to the system ANSI code page in two passes, the first only measuring. The
// length of -1 makes the count include the terminating zero, so "AB" measures 3, is written into
// three chars and is then cut to 2. A character the code page lacks becomes its default character,
// so text survives only where the code page has it.
std::string Ansi(const std::wstring& text) {
    int n = ::WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, &out[0], n, nullptr, nullptr);
    out.resize(static_cast<size_t>(n - 1));
    return out;
}

class Xml : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))); }
    // Balances the successful CoInitializeEx of SetUp. A test's documents, elements and nodes are
    // locals of its body, so their interfaces are released before COM stops here.
    void TearDown() override { ::CoUninitialize(); }
    testkit::TempHome home_;
};

TEST_F(Xml, CreatedFileHasThePrologueCommentAndRoot) {
    const std::wstring path = home_.File(L"layout.xml");
    ASSERT_TRUE(quorCreateXmlFile(path.c_str(), L"corvane"));
    const std::string bytes = testkit::ReadFileBytes(path);
    EXPECT_NE(bytes.find("<?xml version=\"1.0\" encoding=\"utf-8\"?>"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("<!--"), std::string::npos);
    EXPECT_NE(bytes.find("<corvane ID=\"1\""), std::string::npos) << bytes;

    quorXmlDocument document;
    quorXmlElement root;
    ASSERT_TRUE(quorReadXmlFile(path.c_str(), nullptr, document, root));
    // The sizes passed with this buffer count wide characters, not bytes.
    wchar_t text[64];
    EXPECT_TRUE(quorGetAttribute(root, L"ID", text, 64));
    EXPECT_STREQ(text, L"1");
    quorXmlNode rootNode = root.query<IXMLDOMNode>(IID_IXMLDOMNode);
    EXPECT_TRUE(quorGetNodeName(rootNode, text, 64));
    EXPECT_STREQ(text, L"corvane");
}

TEST_F(Xml, RoundTripOfEditedNodes) {
    const std::wstring path = home_.File(L"watch.xml");
    ASSERT_TRUE(quorCreateXmlFile(path.c_str(), L"root"));
    quorXmlDocument document;
    quorXmlElement root;
    // The root name is empty text here and nullptr in the other reads; both forms have to succeed.
    ASSERT_TRUE(quorReadXmlFile(path.c_str(), L"", document, root));
    quorXmlElement stock, second;
    ASSERT_TRUE(quorAppendNode(document, root, stock, "stock"));
    // This helper takes narrow text, while quorSetAttribute below takes wide text. The Chinese
    // name therefore passes through the ANSI code page before it is compared as wide text after
    // the reload.
    ASSERT_TRUE(quorAppendAttrNode(document, stock, "name", Ansi(L"黄金延期").c_str()));
    ASSERT_TRUE(quorSetAttribute(stock, L"code", L"AUT+D"));
    ASSERT_TRUE(quorAppendNode(document, root, second, "stock"));
    ASSERT_TRUE(quorSetAttribute(second, L"code", L"AGT+D"));
    VARIANT target;
    ::VariantInit(&target);
    target.vt = VT_BSTR;
    // The variant owns this BSTR, and VariantClear frees it after the save.
    target.bstrVal = ::SysAllocString(path.c_str());
    ASSERT_TRUE(SUCCEEDED(document->save(target)));
    ::VariantClear(&target);

    // A second document reads the saved file, so the checks below see what reached the disk and
    // not the nodes still held in memory.
    quorXmlDocument again;
    quorXmlElement againRoot;
    ASSERT_TRUE(quorReadXmlFile(path.c_str(), nullptr, again, againRoot));
    quorXmlNodeList children;
    // Starts at a value no count can have, so the 2 below must come from the call.
    long count = -1;
    ASSERT_TRUE(quorGetChildNodes(againRoot, children, count));
    EXPECT_EQ(count, 2);
    quorXmlNode first;
    ASSERT_TRUE(quorGetChildNodeByIndex(children, first, 0));
    quorXmlElement firstElement = first.query<IXMLDOMElement>(IID_IXMLDOMElement);
    wchar_t text[64];
    EXPECT_TRUE(quorGetAttribute(firstElement, L"name", text, 64));
    EXPECT_STREQ(text, L"黄金延期");
    quorXmlNode none;
    // With two children the valid indexes are 0 and 1, so 2 is the first one past the end and -1
    // lies just below the range.
    EXPECT_FALSE(quorGetChildNodeByIndex(children, none, 2));
    EXPECT_FALSE(quorGetChildNodeByIndex(children, none, -1));
    EXPECT_FALSE(none);

    quorXmlNodeList stocks;
    ASSERT_TRUE(quorGetElementsByTagName(again, stocks, "stock"));
    long length = 0;
    stocks->get_length(&length);
    EXPECT_EQ(length, 2);
    quorXmlElement selected;
    // The path starts at the document, hence the leading root step. The predicate has to pass over
    // the first stock, AUT+D, and pick the second.
    ASSERT_TRUE(quorGetChildByName(again, selected, "root/stock[@code = \"AGT+D\"]"));
    wchar_t full[kQuorXmlTextChars];   // the unsized getter's room
    EXPECT_TRUE(quorGetAttribute(selected, L"code", full));
    EXPECT_STREQ(full, L"AGT+D");
    // The element still holds the AGT+D stock from the search above, so this also shows that a
    // failed search clears an output already in use.
    EXPECT_FALSE(quorGetChildByName(again, selected, "/root/nothing"));
    EXPECT_FALSE(selected);

    quorXmlNode rootNode = againRoot.query<IXMLDOMNode>(IID_IXMLDOMNode), found;
    EXPECT_TRUE(quorGetNodeByName(rootNode, found, L"stock"));
    EXPECT_FALSE(quorGetNodeByName(rootNode, found, L"Stock"));   // names compare exactly
    EXPECT_FALSE(found);
}

TEST_F(Xml, AttributeSearchAndBoundedTexts) {
    const std::wstring path = home_.File(L"attrs.xml");
    ASSERT_TRUE(quorCreateXmlFile(path.c_str(), L"root"));
    quorXmlDocument document;
    quorXmlElement root;
    ASSERT_TRUE(quorReadXmlFile(path.c_str(), nullptr, document, root));
    quorSetAttribute(root, L"a", L"alpha");
    quorSetAttribute(root, L"b", L"0123456789");
    quorXmlNode attribute;
    // The search goes by the attribute's value, not its name: "alpha" leads to the attribute named
    // "a".
    ASSERT_TRUE(quorGetAttrNode(root, attribute, L"alpha"));
    wchar_t name[8];
    EXPECT_TRUE(quorGetNodeName(attribute, name, 8));
    EXPECT_STREQ(name, L"a");
    // No match: an empty result, not the last attribute walked.
    EXPECT_FALSE(quorGetAttrNode(root, attribute, L"gamma"));
    EXPECT_FALSE(attribute);

    // One element more than the size passed below. With a size of 4, "0123456789" is cut to "012"
    // plus the terminator in elements 0 to 3, the call still answers true, and the marker in
    // element 4 must survive.
    wchar_t small[5];
    wmemset(small, L'#', 5);
    EXPECT_TRUE(quorGetAttribute(root, L"b", small, 4));
    EXPECT_STREQ(small, L"012");
    EXPECT_EQ(small[4], L'#');
    // Filled beforehand to show that a missing attribute empties the buffer instead of leaving the
    // old text.
    wchar_t text[16] = L"stale";
    EXPECT_FALSE(quorGetAttribute(root, L"missing", text, 16));
    EXPECT_STREQ(text, L"");
}

TEST_F(Xml, FailuresAnswerFalseAndLeaveOutputsEmpty) {
    quorXmlDocument document;
    quorXmlElement root;
    EXPECT_FALSE(quorReadXmlFile(home_.File(L"absent.xml").c_str(), nullptr, document, root));
    EXPECT_FALSE(root);
    const std::wstring broken = home_.File(L"broken.xml");
    {
        // Opened without sharing, so the handle must be closed before the read below. The 19 bytes
        // are the text without its terminator; the open element is never closed, which makes the
        // file malformed.
        HANDLE f = ::CreateFileW(broken.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD wrote = 0;
        ::WriteFile(f, "<root><open></root>", 19, &wrote, nullptr);
        ::CloseHandle(f);
    }
    EXPECT_FALSE(quorReadXmlFile(broken.c_str(), nullptr, document, root));
    EXPECT_FALSE(root);

    // Empty owners everywhere: false, no exception, nothing written.
    quorXmlElement empty;
    quorXmlNodeList list;
    quorXmlNode node;
    // A non-zero start shows that the failing call resets the count to 0.
    long count = 5;
    wchar_t text[kQuorXmlTextChars] = L"x";
    EXPECT_FALSE(quorGetChildNodes(empty, list, count));
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(quorGetAttribute(empty, L"a", text));
    EXPECT_FALSE(quorSetAttribute(empty, L"a", L"b"));
    EXPECT_FALSE(quorGetNodeText(node, text, 8));
    EXPECT_STREQ(text, L"");
    EXPECT_FALSE(quorAppendNode(quorXmlDocument(), empty, root, "x"));
    // The parent folders do not exist, and creating the file does not make them.
    EXPECT_FALSE(quorCreateXmlFile(home_.File(L"no\\such\\folder\\x.xml").c_str(), L"root"));
}

// COM on a thread that had none: creating a file leaves it so; reading keeps COM running
// exactly while its objects may live.
TEST(XmlCom, InitialisationIsBalanced) {
    testkit::TempHome home;
    const std::wstring path = home.File(L"t.xml");
    // Both start as failures, so a probe that never ran cannot pass the checks at the end.
    HRESULT afterCreate = E_FAIL, afterRead = E_FAIL;
    // COM is initialised per thread, so a new thread gives a known start without it, whatever the
    // test runner's own thread has done.
    std::thread worker([&] {
        quorCreateXmlFile(path.c_str(), L"root");
        afterCreate = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);   // S_OK: COM was stopped again
        ::CoUninitialize();
        {
            // The inner block releases these objects before the thread's last CoUninitialize,
            // while COM is still running.
            quorXmlDocument document;
            quorXmlElement root;
            quorReadXmlFile(path.c_str(), nullptr, document, root);
            wchar_t text[kQuorXmlTextChars];
            quorGetAttribute(root, L"ID", text);   // the objects work after the call returned
            afterRead = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);   // S_FALSE: still running
            ::CoUninitialize();
        }
        ::CoUninitialize();   // the one initialisation the read kept
    });
    // The worker writes both results and uses the path by reference, so it must finish before they
    // are read or go out of scope.
    worker.join();
    EXPECT_EQ(afterCreate, S_OK);
    EXPECT_EQ(afterRead, S_FALSE);
}

}  // namespace
