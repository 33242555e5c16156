#pragma once
// XML helpers over the platform's XML DOM (MSXML through COM): create a settings file with the
// standard prologue, load one, walk and edit its nodes. Documents, elements, nodes and node
// lists are held by owners of one COM reference each (unique_com.h).
//
// Every helper answers whether it did its work; none throws. A failing DOM call, an empty
// owner or a missing node gives false and leaves the output empty (texts ""). Names given as
// narrow strings are text of the ANSI code page.
//
// COM: quorCreateXmlFile and quorReadXmlFile initialise COM on the calling thread for their own
// work. quorReadXmlFile hands out live objects, so when it was the one that started COM on the
// thread it leaves COM running (the thread keeps one apartment from then on); otherwise every
// initialisation is balanced. The other helpers expect COM to be running on the calling thread.
#include <windows.h>

#include <msxml2.h>

#include "quorwindowbase_api.h"
#include "unique_com.h"

using quorXmlDocument = quor::unique_com<IXMLDOMDocument>;
using quorXmlElement = quor::unique_com<IXMLDOMElement>;
using quorXmlNode = quor::unique_com<IXMLDOMNode>;
using quorXmlNodeList = quor::unique_com<IXMLDOMNodeList>;

// Room the unsized text getters assume their buffer has, in characters.
constexpr int kQuorXmlTextChars = MAX_PATH;

// Writes a new file: the "xml" processing instruction (version 1.0, UTF-8), a comment, and the
// root element `rootName` with the attribute ID="1".
QUORWB_API bool quorCreateXmlFile(const wchar_t* path, const wchar_t* rootName);
// Loads a file (synchronously) into `document` and its root element into `root`. A file that
// does not load leaves `root` empty (and the result false) with the document kept.
QUORWB_API bool quorReadXmlFile(const wchar_t* path, const wchar_t* unused, quorXmlDocument& document,
                                quorXmlElement& root);

// The element's child nodes and their number.
QUORWB_API bool quorGetChildNodes(const quorXmlElement& element, quorXmlNodeList& list, long& count);
// The one node the document selects for `name` (an XPath), as an element.
QUORWB_API bool quorGetChildByName(const quorXmlDocument& document, quorXmlElement& element, const char* name);
// Every element of the document with the tag name.
QUORWB_API bool quorGetElementsByTagName(const quorXmlDocument& document, quorXmlNodeList& list, const char* name);
// The list's item at `index`; false (and empty) outside the list.
QUORWB_API bool quorGetChildNodeByIndex(const quorXmlNodeList& list, quorXmlNode& node, int index);
// The first child of `node` that is not a comment and whose name equals `name` exactly.
QUORWB_API bool quorGetNodeByName(const quorXmlNode& node, quorXmlNode& found, const wchar_t* name);
// A new element `name` appended to `parent`.
QUORWB_API bool quorAppendNode(const quorXmlDocument& document, const quorXmlElement& parent, quorXmlElement& element,
                               const char* name);
// A new attribute `name` = `value` set on the element.
QUORWB_API bool quorAppendAttrNode(const quorXmlDocument& document, const quorXmlElement& element, const char* name,
                                   const char* value);
QUORWB_API bool quorSetAttribute(const quorXmlElement& element, const wchar_t* name, const wchar_t* value);
// The attribute's value, cut to `size` characters with the terminator.
QUORWB_API bool quorGetAttribute(const quorXmlElement& element, const wchar_t* name, wchar_t* buffer, int size);
// The first attribute, in document order, whose value equals `text` exactly; empty when none does.
QUORWB_API bool quorGetAttrNode(const quorXmlElement& element, quorXmlNode& node, const wchar_t* text);
QUORWB_API bool quorGetNodeName(const quorXmlNode& node, wchar_t* buffer, int size);
// The text of the node and its descendants.
QUORWB_API bool quorGetNodeText(const quorXmlNode& node, wchar_t* buffer, int size);

// The same getters for buffers of kQuorXmlTextChars characters.
QUORWB_API bool quorGetAttribute(const quorXmlElement& element, const wchar_t* name, wchar_t* buffer);
QUORWB_API bool quorGetNodeName(const quorXmlNode& node, wchar_t* buffer);
QUORWB_API bool quorGetNodeText(const quorXmlNode& node, wchar_t* buffer);
