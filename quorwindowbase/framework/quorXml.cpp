/*
 * Turns MSXML calls into functions that answer with a bool, so callers never see an HRESULT or a
 * null interface pointer. A caller usually starts with quorReadXmlFile, takes the root or searches
 * the document, steps through lists and nodes, and copies names, texts and attribute values into
 * its own buffers. Edits change only the tree in memory; the one save here is in
 * quorCreateXmlFile. No state is kept between calls: everything travels in the owners passed by
 * the caller, and two small local classes free the strings and variants each call needs.
 */
#include "quorXml.h"

#include <oleauto.h>

#include <cwchar>
#include <string>

namespace {

// The version-independent DOM document class of MSXML.
const CLSID kClsidDomDocument = {0xF6D90F11, 0x9C73, 0x11D3, {0xB3, 0x2E, 0x00, 0xC0, 0x4F, 0x99, 0x0B, 0xB4}};

// One BSTR, freed with its owner.
class Bstr {
public:
    Bstr() = default;
    // Null text becomes an empty BSTR, so after this constructor a null b_ can only mean that the
    // allocation failed.
    explicit Bstr(const wchar_t* text) : b_(::SysAllocString(text ? text : L"")) {}
    ~Bstr() { ::SysFreeString(b_); }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    BSTR get() const { return b_; }
    // For DOM getters that return a string. They overwrite the pointer without freeing it, so the
    // old string is released here first; otherwise reusing one Bstr would leak.
    BSTR* put() {
        ::SysFreeString(b_);
        b_ = nullptr;
        return &b_;
    }
    bool ok() const { return b_ != nullptr; }
    // A null BSTR counts as an empty string in COM, and mapping it to "" lets wcscmp and CopyOut
    // take the result directly.
    const wchar_t* text() const { return b_ ? b_ : L""; }

private:
    BSTR b_ = nullptr;
};

// A VARIANT holding text, cleared with its owner.
class TextVariant {
public:
    // A failed allocation leaves the type VT_BSTR with a null string, which is the one state ok()
    // rejects.
    explicit TextVariant(const wchar_t* text) {
        ::VariantInit(&v_);
        v_.vt = VT_BSTR;
        v_.bstrVal = ::SysAllocString(text ? text : L"");
    }
    // Starts as VT_EMPTY, for calls that fill the variant; the destructor then frees whatever they
    // stored.
    TextVariant() { ::VariantInit(&v_); }
    ~TextVariant() { ::VariantClear(&v_); }
    TextVariant(const TextVariant&) = delete;
    TextVariant& operator=(const TextVariant&) = delete;
    VARIANT& get() { return v_; }
    bool ok() const { return v_.vt != VT_BSTR || v_.bstrVal; }

private:
    VARIANT v_;
};

// Converts in two passes, the first only measuring. The measured length includes the terminator:
// "ID" gives n = 3, the string is made with 3 characters and then cut to 2. An n of 0 (failure) or
// 1 (empty text) both end as an empty string.
std::wstring FromAnsi(const char* text) {
    if (!text) return std::wstring();
    int n = ::MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (n <= 1) return std::wstring();
    std::wstring out(static_cast<size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, text, -1, &out[0], n);
    out.resize(static_cast<size_t>(n - 1));
    return out;
}

// Cutting the text still counts as success: with size 4, "abcdef" becomes "abc" plus the
// terminator. False means only that there was no room even for a terminator. The bounded length
// also keeps the scan from reading beyond size - 1 characters.
bool CopyOut(const wchar_t* text, wchar_t* buffer, int size) {
    if (!buffer || size <= 0) return false;
    const size_t n = text ? wcsnlen(text, static_cast<size_t>(size) - 1) : 0;
    if (n) wmemcpy(buffer, text, n);
    buffer[n] = 0;
    return true;
}

// The text getters call this before any check, so each of their failing exits leaves "" rather
// than the buffer's old content.
void Clear(wchar_t* buffer, int size) {
    if (buffer && size > 0) buffer[0] = 0;
}

// Needs COM initialised on the calling thread; without it the creation fails and the answer is
// false.
bool CreateDocument(quorXmlDocument& document) {
    return SUCCEEDED(::CoCreateInstance(kClsidDomDocument, nullptr, CLSCTX_ALL, IID_IXMLDOMDocument, document.put_void())) &&
           document;
}

// appendChild hands back its own reference to the child; `added` takes it and releases it on
// return.
bool Append(IXMLDOMNode* parent, IXMLDOMNode* child) {
    quor::unique_com<IXMLDOMNode> added;
    return parent && child && SUCCEEDED(parent->appendChild(child, added.put()));
}

}  // namespace

bool quorCreateXmlFile(const wchar_t* path, const wchar_t* rootName) {
    if (!path || !path[0] || !rootName || !rootName[0]) return false;
    quor::com_apartment com;   // declared first: every object below is released before COM stops
    if (!com.ok()) return false;
    quorXmlDocument document;
    if (!CreateDocument(document)) return false;
    document->put_preserveWhiteSpace(VARIANT_TRUE);

    quor::unique_com<IXMLDOMProcessingInstruction> prologue;
    Bstr target(L"xml"), data(L"version=\"1.0\" encoding=\"utf-8\"");
    // Nodes are saved in the order they are appended, and an XML declaration is only valid at the
    // very start, so this one goes in before the comment and the root.
    if (FAILED(document->createProcessingInstruction(target.get(), data.get(), prologue.put())) ||
        !Append(document.get(), prologue.get())) {
        return false;
    }
    quor::unique_com<IXMLDOMComment> comment;
    Bstr note(L" Settings file of the corvane terminal ");
    if (FAILED(document->createComment(note.get(), comment.put())) || !Append(document.get(), comment.get())) return false;

    quorXmlElement root;
    Bstr name(rootName), id(L"ID");
    TextVariant one(L"1");
    if (FAILED(document->createElement(name.get(), root.put())) || !root ||
        FAILED(root->setAttribute(id.get(), one.get())) || !Append(document.get(), root.get())) {
        return false;
    }
    TextVariant destination(path);
    return SUCCEEDED(document->save(destination.get()));
}

bool quorReadXmlFile(const wchar_t* path, const wchar_t*, quorXmlDocument& document, quorXmlElement& root) {
    // Both outputs are emptied before anything can fail, so a caller reusing them never mistakes
    // the previous file's objects for this one's.
    document.reset();
    root.reset();
    if (!path || !path[0]) return false;
    // S_OK means this call started COM, S_FALSE that it only raised the count. RPC_E_CHANGED_MODE
    // means the thread already runs another apartment model: COM is usable, but nothing was
    // counted, so nothing may be undone later.
    const HRESULT init = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (FAILED(init) && init != RPC_E_CHANGED_MODE) return false;
    if (CreateDocument(document)) {
        // Must precede load: an asynchronous load can return before parsing ends, and the root
        // element would not be there yet.
        document->put_async(VARIANT_FALSE);
        TextVariant source(path);
        VARIANT_BOOL loaded = VARIANT_FALSE;
        // load reports a file it cannot parse with S_FALSE, which SUCCEEDED accepts, so the flag
        // has to be tested as well.
        if (SUCCEEDED(document->load(source.get(), &loaded)) && loaded == VARIANT_TRUE) {
            document->get_documentElement(root.put());
        }
    }
    // Objects handed out need COM running: an initialisation that started COM on this thread
    // stays; one that only counted up is balanced.
    const bool startedCom = init == S_OK;
    // The test is on the document, not the root: a file that failed to parse still leaves a live
    // document with the caller, so COM stays up for it. If no document could be created, even a
    // first initialisation is undone.
    if (SUCCEEDED(init) && !(startedCom && document)) ::CoUninitialize();
    return root.get() != nullptr;
}

bool quorGetChildNodes(const quorXmlElement& element, quorXmlNodeList& list, long& count) {
    list.reset();
    count = 0;
    if (!element || FAILED(element->get_childNodes(list.put())) || !list) return false;
    if (FAILED(list->get_length(&count))) {
        count = 0;
        return false;
    }
    return true;
}

// The name is evaluated from the document node, so a path such as "root/item" works. A match that
// is not an element, such as an attribute, fails the interface query and gives false.
bool quorGetChildByName(const quorXmlDocument& document, quorXmlElement& element, const char* name) {
    element.reset();
    if (!document || !name) return false;
    Bstr query(FromAnsi(name).c_str());
    quorXmlNode node;
    if (FAILED(document->selectSingleNode(query.get(), node.put())) || !node) return false;
    element = node.query<IXMLDOMElement>(IID_IXMLDOMElement);
    return static_cast<bool>(element);
}

// No match is still a success: the answer is true with a list of length 0.
bool quorGetElementsByTagName(const quorXmlDocument& document, quorXmlNodeList& list, const char* name) {
    list.reset();
    if (!document || !name) return false;
    Bstr tag(FromAnsi(name).c_str());
    return SUCCEEDED(document->getElementsByTagName(tag.get(), list.put())) && list;
}

// Past the end, get_item succeeds with a null node, hence the extra test of the owner.
bool quorGetChildNodeByIndex(const quorXmlNodeList& list, quorXmlNode& node, int index) {
    node.reset();
    if (!list || index < 0) return false;
    return SUCCEEDED(list->get_item(index, node.put())) && node;
}

// `node` and `found` must be different objects, because `found` is emptied before `node` is read.
// A node without children skips the loop and gives false.
bool quorGetNodeByName(const quorXmlNode& node, quorXmlNode& found, const wchar_t* name) {
    found.reset();
    if (!node || !name) return false;
    quorXmlNode child;
    if (FAILED(node->get_firstChild(child.put()))) return false;
    while (child) {
        DOMNodeType type = NODE_INVALID;
        Bstr childName;
        if (SUCCEEDED(child->get_nodeType(&type)) && type != NODE_COMMENT &&
            SUCCEEDED(child->get_nodeName(childName.put())) && wcscmp(childName.text(), name) == 0) {
            found = std::move(child);
            return true;
        }
        quorXmlNode next;
        if (FAILED(child->get_nextSibling(next.put()))) return false;
        child = std::move(next);
    }
    return false;
}

// The new element reaches `element` only once it is attached, so a failure never hands out a loose
// node. `parent` and `element` must be different objects, since `element` is emptied first.
bool quorAppendNode(const quorXmlDocument& document, const quorXmlElement& parent, quorXmlElement& element,
                    const char* name) {
    element.reset();
    if (!document || !parent || !name) return false;
    Bstr tag(FromAnsi(name).c_str());
    quorXmlElement created;
    if (FAILED(document->createElement(tag.get(), created.put())) || !created || !Append(parent.get(), created.get())) {
        return false;
    }
    element = std::move(created);
    return true;
}

bool quorAppendAttrNode(const quorXmlDocument& document, const quorXmlElement& element, const char* name,
                        const char* value) {
    if (!document || !element || !name) return false;
    // Setting the attribute by name makes the same attribute node as creating and attaching one,
    // and works with every DOM (Wine's attaches a created node only partly).
    Bstr attrName(FromAnsi(name).c_str());
    // A null value converts to empty text, so the attribute is written as "". An attribute of that
    // name that already exists is overwritten.
    TextVariant text(FromAnsi(value).c_str());
    return SUCCEEDED(element->setAttribute(attrName.get(), text.get()));
}

bool quorSetAttribute(const quorXmlElement& element, const wchar_t* name, const wchar_t* value) {
    if (!element || !name) return false;
    Bstr attrName(name);
    TextVariant text(value);
    return SUCCEEDED(element->setAttribute(attrName.get(), text.get()));
}

bool quorGetAttribute(const quorXmlElement& element, const wchar_t* name, wchar_t* buffer, int size) {
    Clear(buffer, size);
    if (!element || !name) return false;
    Bstr attrName(name);
    TextVariant value;
    // A missing attribute comes back as S_FALSE with a VT_NULL variant, so both the exact S_OK and
    // the string type are required.
    if (element->getAttribute(attrName.get(), &value.get()) != S_OK || value.get().vt != VT_BSTR) return false;
    return CopyOut(value.get().bstrVal, buffer, size);
}

// The search compares values, not names: with a="1" b="2", the text "2" finds the attribute b.
bool quorGetAttrNode(const quorXmlElement& element, quorXmlNode& node, const wchar_t* text) {
    node.reset();
    if (!element || !text) return false;
    quor::unique_com<IXMLDOMNamedNodeMap> attributes;
    long count = 0;
    if (FAILED(element->get_attributes(attributes.put())) || !attributes || FAILED(attributes->get_length(&count))) {
        return false;
    }
    for (long i = 0; i < count; ++i) {
        quorXmlNode attribute;
        Bstr value;
        if (SUCCEEDED(attributes->get_item(i, attribute.put())) && attribute &&
            SUCCEEDED(attribute->get_text(value.put())) && wcscmp(value.text(), text) == 0) {
            node = std::move(attribute);
            return true;
        }
    }
    return false;
}

bool quorGetNodeName(const quorXmlNode& node, wchar_t* buffer, int size) {
    Clear(buffer, size);
    Bstr name;
    if (!node || FAILED(node->get_nodeName(name.put()))) return false;
    return CopyOut(name.text(), buffer, size);
}

bool quorGetNodeText(const quorXmlNode& node, wchar_t* buffer, int size) {
    Clear(buffer, size);
    Bstr text;
    if (!node || FAILED(node->get_text(text.put()))) return false;
    return CopyOut(text.text(), buffer, size);
}

// Up to 259 characters and a terminator are written, so a smaller buffer must go through the sized
// overload.
bool quorGetAttribute(const quorXmlElement& element, const wchar_t* name, wchar_t* buffer) {
    return quorGetAttribute(element, name, buffer, kQuorXmlTextChars);
}

bool quorGetNodeName(const quorXmlNode& node, wchar_t* buffer) { return quorGetNodeName(node, buffer, kQuorXmlTextChars); }

bool quorGetNodeText(const quorXmlNode& node, wchar_t* buffer) { return quorGetNodeText(node, buffer, kQuorXmlTextChars); }
