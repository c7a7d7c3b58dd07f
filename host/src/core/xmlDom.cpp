/* The XML document interface over pugixml. A document keeps a hidden holder element for
   elements not yet appended (pugixml moves nodes only within one document) and saves the
   root element's tree alone.
   Report rows make millions of small elements, so a new element is made from a parsed
   pattern of its name: the copy shares the pattern's name, and an element whose first
   value is set before anything else is done with it holds the value itself instead of a
   text child (pugixml's embedded text, written out the same). Until then a new element is
   only its pattern. */
#include "mdlXMLDom.h"
#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <memory>
#include <new>
#include <string>
#include <strings.h>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>
#include <pugixml.hpp>
#include "core/fault.h"
#include "core/hostUtil.h"

/* The patterns of one element name: without a value, and with an embedded one. */
struct CXmlPattern
{
    pugi::xml_node empty;
    // Its value is a placeholder that setValue overwrites right after copying the pattern.
    pugi::xml_node valued;
};

// is_transparent, together with equal_to<>, lets the map be searched by string_view without
// building a std::string for each lookup.
struct CXmlNameHash
{
    using is_transparent = void;
    size_t operator()(std::string_view name) const { return std::hash<std::string_view>()(name); }
};

// Owns the node tree that node handles and lists refer to, so they must not be used after the
// document is freed or loaded again. The root and both holders are children of doc, the holders
// coming after the root.
struct CXmlDom
{
    pugi::xml_document doc;
    pugi::xml_node     root;
    pugi::xml_node     detached;   /* holds created elements until they are appended */
    pugi::xml_node     patterns;   /* holds the patterns */
    /* by UTF-8 name; null patterns for a name no tag can hold */
    std::unordered_map<std::string, CXmlPattern, CXmlNameHash, std::equal_to<>> byName;
};

// A caller's handle to an element. While pending is set, node is null, so code must go through
// made() before reading node. Freeing the handle leaves the element in the document.
struct CXmlNode
{
    pugi::xml_node node;
    CXmlDom*       dom;
    const CXmlPattern* pending = nullptr;   /* a new element not made yet */
};

// A snapshot of child elements with a cursor; children appended after it was taken do not show up
// in it.
struct CXmlNodeList
{
    std::vector<pugi::xml_node> nodes;
    size_t                      next;
    CXmlDom*                    dom;
};

namespace {

const char kDetached[] = "qmhost:detached";

const char kPatterns[] = "qmhost:patterns";

// The holders are siblings of the root, so printing the root's tree leaves them out. Whenever the
// tree is replaced they must be made again.
void makeHolder(CXmlDom* dom)
{
    dom->detached = dom->doc.append_child(pugi::node_element);
    dom->detached.set_name(kDetached);
    dom->patterns = dom->doc.append_child(pugi::node_element);
    dom->patterns.set_name(kPatterns);
}

/* The patterns of a name, parsed once per document. */
const CXmlPattern& patternOf(CXmlDom* dom, std::string_view name)
{
    // Names that gave no pattern are kept in the map too, so they are not parsed a second time.
    auto found = dom->byName.find(name);
    if (found != dom->byName.end())
        return found->second;
    CXmlPattern pattern;
    std::string text;
    // For the name row this is an empty row element followed by a row element containing x.
    text.append("<").append(name).append("/><").append(name).append(">x</").append(name).append(">");
    // Remembers where the new nodes will start. The characters refused below could end the tag or
    // turn part of the name into something else, so such a name is not parsed at all.
    pugi::xml_node last = dom->patterns.last_child();
    if (name.find_first_of("<>/&\"' \t\r\n=") == std::string_view::npos &&
        dom->patterns.append_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_embed_pcdata,
                                    pugi::encoding_utf8))
    {
        // With no earlier pattern last is null, and the new nodes start at the first child.
        pugi::xml_node empty = last ? last.next_sibling() : dom->patterns.first_child();
        pugi::xml_node valued = empty.next_sibling();
        // The parse must have given exactly two elements of this name, without attributes or
        // children, the second holding x as its own value. Anything else leaves the pattern null.
        if (empty && valued && !valued.next_sibling() && name == empty.name() && name == valued.name() &&
            !empty.first_child() && !*empty.value() && !valued.first_child() && !std::strcmp(valued.value(), "x") &&
            !empty.first_attribute() && !valued.first_attribute())
            pattern = {empty, valued};
    }
    // Removes nodes from the end until the former last child is reached, so a failed parse adds
    // nothing to the holder.
    if (!pattern.empty)   /* whatever the parse left is no pattern */
        while (dom->patterns.last_child() != last)
            dom->patterns.remove_child(dom->patterns.last_child());
    // An unordered_map keeps its elements in place when it grows, so this reference and the
    // pending pointers taken from it hold until the map is cleared.
    return dom->byName.emplace(std::string(name), pattern).first->second;
}

/* The element's node, made from its pattern when it is still new. */
pugi::xml_node& made(XmlNodeRef element)
{
    if (element->pending)
    {
        element->node = element->dom->detached.append_copy(element->pending->empty);
        element->pending = nullptr;
    }
    return element->node;
}

/* An embedded value moved into a text child, the tree a value set later has. */
void unembed(pugi::xml_node node)
{
    if (node.type() != pugi::node_element || !*node.value())
        return;
    // The value is copied first, because the pointer refers to the node's own storage, which the
    // next line overwrites.
    std::string value = node.value();
    node.text().set("");
    // Put before the other children, since an embedded value is also written ahead of them.
    node.prepend_child(pugi::node_pcdata).set_value(value.c_str(), value.size());
}

/* The UTF-8 of a wide text, terminated, on the stack unless it is long: names and values
   are converted once per call without a heap block. */
class Utf8
{
public:
    explicit Utf8(const MSWChar* text)
    {
        const size_t length = std::wcslen(text);
        char* out = local;
        // A wide character takes at most 4 bytes of UTF-8. The 1024 bytes therefore serve up to
        // 255 characters with the terminator; 256 could need 1025 and go to the heap.
        if (length > (sizeof local - 1) / 4)
        {
            heap.reset(new (std::nothrow) char[4 * length + 1]);
            out = heap.get();
            // bytes stays null, which the bool conversion reports and callers turn into
            // MDLERR_INSFMEMORY.
            if (!out)
                return;
        }
        size = hostUtil::toUtf8(out, text, length);
        out[size] = 0;
        bytes = out;
    }
    explicit operator bool() const { return bytes != nullptr; }
    const char* c_str() const { return bytes; }
    size_t      length() const { return size; }

private:
    char                    local[1024];
    std::unique_ptr<char[]> heap;
    // For a short text this points into the object itself, so the object must not be moved.
    const char*             bytes = nullptr;
    size_t                  size = 0;
};

// Makes a separate handle each time, even for the same element; the caller owns it and frees it
// with mdlXMLDomNode_free. Null means the allocation failed.
XmlNodeRef handle(CXmlDom* dom, pugi::xml_node node)
{
    return new (std::nothrow) CXmlNode{node, dom};
}

/* Text out as the header says. */
StatusInt textOut(MSWChar* out, int* numChars, const std::wstring& text)
{
    if (!numChars)
        return MDLERR_BADARG;
    int length = static_cast<int>(text.size());
    // Without a buffer the call just reports the length, terminator not counted.
    if (!out)
    {
        *numChars = length;
        return SUCCESS;
    }
    // numChars is the room on entry and the copied length on return. For "abcde", room 3 gives
    // "abc" without a terminator, while room 10 gives all 5 characters and a terminator.
    int n = *numChars < length ? (*numChars > 0 ? *numChars : 0) : length;
    std::wmemcpy(out, text.data(), static_cast<size_t>(n));
    if (n < *numChars)
        out[n] = 0;
    *numChars = n;
    return SUCCESS;
}

std::string valueText(int type, const void* value)
{
    char text[64];
    switch (type)
    {
    case XMLDATATYPE_STRING:     return hostUtil::toUtf8(hostUtil::fromUtf8(static_cast<const char*>(value)));
    case XMLDATATYPE_WIDESTRING: return hostUtil::toUtf8(static_cast<const MSWChar*>(value));
    case XMLDATATYPE_INT32:      std::snprintf(text, sizeof text, "%d", *static_cast<const Int32*>(value)); break;
    case XMLDATATYPE_UINT32:     std::snprintf(text, sizeof text, "%u", *static_cast<const UInt32*>(value)); break;
    // 17 significant digits are enough to read the same double back, at the price of texts such as
    // 0.10000000000000001 for 0.1. A float needs 9.
    case XMLDATATYPE_DOUBLE:     std::snprintf(text, sizeof text, "%.17g", *static_cast<const double*>(value)); break;
    case XMLDATATYPE_BOOLEAN:    return *static_cast<const unsigned char*>(value) ? "true" : "false";
    case XMLDATATYPE_FLOAT:      std::snprintf(text, sizeof text, "%.9g", double(*static_cast<const float*>(value))); break;
    case XMLDATATYPE_TIME64:
    case XMLDATATYPE_INT64:      std::snprintf(text, sizeof text, "%" PRId64, *static_cast<const Int64*>(value)); break;
    default:                     return std::string();
    }
    return text;
}

// Parses the whole text as a number of type V. On entry size is the buffer's size in bytes, and on
// success it becomes the size of V; on failure buffer and size are left alone.
template <typename V, typename P>
StatusInt numberOut(void* buffer, int* size, const char* text, P parse)
{
    if (*size < static_cast<int>(sizeof(V)))
        return MDLERR_BADARG;
    char* end = nullptr;
    // The strto functions set errno on overflow but do not clear it, so an old ERANGE would look
    // like a failure here.
    errno = 0;
    auto parsed = parse(text, &end);
    // Refuses a text without a number, one with characters after it, and one out of range for the
    // parser.
    if (end == text || *end || errno == ERANGE)
        return MDLERR_BADARG;
    V v = static_cast<V>(parsed);
    // Converting back detects values that do not fit: "3000000000" becomes -1294967296 as an Int32
    // and is refused. Floating types are exempt, as 0.1 loses digits in a float and is still
    // wanted.
    if (static_cast<decltype(parsed)>(v) != parsed && !std::is_floating_point_v<V>)
        return MDLERR_BADARG;
    // Copied by bytes, so the buffer need not be aligned for V.
    std::memcpy(buffer, &v, sizeof v);
    *size = sizeof v;
    return SUCCESS;
}

// For texts size counts bytes or wide characters by type, a longer value is cut to fit, and no
// terminator is added. The number and boolean types require the whole value to fit.
StatusInt readAttribute(void* buffer, int* size, XmlNodeRef element, const MSWChar* name, int type)
{
    if (!buffer || !size || !element || !name)
        return MDLERR_BADARG;
    pugi::xml_attribute a = made(element).attribute(hostUtil::toUtf8(name).c_str());
    if (!a)
        return MDLERR_NOTFOUND;
    const char* text = a.value();
    switch (type)
    {
    case XMLDATATYPE_STRING:
    {
        int n = std::min<int>(static_cast<int>(std::strlen(text)), std::max(*size, 0));
        // If the first byte left out continues a character, the cut moves back to that character's
        // start. For the bytes 61 C3 A9 and size 2, n drops to 1.
        while (n > 0 && n < static_cast<int>(std::strlen(text)) && (text[n] & 0xC0) == 0x80)
            n--;   /* never half a character */
        std::memcpy(buffer, text, static_cast<size_t>(n));
        *size = n;
        return SUCCESS;
    }
    case XMLDATATYPE_WIDESTRING:
    {
        std::wstring wide = hostUtil::fromUtf8(text);
        int n = std::min<int>(static_cast<int>(wide.size()), std::max(*size, 0));
        std::wmemcpy(static_cast<MSWChar*>(buffer), wide.data(), static_cast<size_t>(n));
        *size = n;
        return SUCCESS;
    }
    case XMLDATATYPE_INT32:
        return numberOut<Int32>(buffer, size, text, [](const char* t, char** e) { return std::strtoll(t, e, 10); });
    case XMLDATATYPE_UINT32:
        return numberOut<UInt32>(buffer, size, text, [](const char* t, char** e) { return std::strtoull(t, e, 10); });
    case XMLDATATYPE_TIME64:
    case XMLDATATYPE_INT64:
        return numberOut<Int64>(buffer, size, text, [](const char* t, char** e) { return std::strtoll(t, e, 10); });
    case XMLDATATYPE_DOUBLE:
        return numberOut<double>(buffer, size, text, [](const char* t, char** e) { return std::strtod(t, e); });
    case XMLDATATYPE_FLOAT:
        return numberOut<float>(buffer, size, text, [](const char* t, char** e) { return std::strtod(t, e); });
    case XMLDATATYPE_BOOLEAN:
    {
        if (*size < 1)
            return MDLERR_BADARG;
        // Accepts true and false in any case, and 1 and 0; other texts are refused rather than
        // read as false.
        bool t = !strcasecmp(text, "true") || !std::strcmp(text, "1");
        if (!t && strcasecmp(text, "false") && std::strcmp(text, "0"))
            return MDLERR_BADARG;
        *static_cast<unsigned char*>(buffer) = t ? 1 : 0;
        *size = 1;
        return SUCCESS;
    }
    default:
        return MDLERR_BADARG;
    }
}

struct StringWriter : pugi::xml_writer
{
    std::string result;
    void write(const void* data, size_t size) override { result.append(static_cast<const char*>(data), size); }
};

struct FileWriter : pugi::xml_writer
{
    FILE* out;
    // write() returns nothing, so a short write is remembered here for the save to check at the
    // end.
    bool  failed = false;
    void write(const void* data, size_t size) override
    {
        if (std::fwrite(data, 1, size, out) != size)
            failed = true;
    }
};

} // namespace

StatusInt mdlXMLDom_create(XmlDomRef* dom)
{
    if (!dom)
        return MDLERR_BADARG;
    *dom = new (std::nothrow) CXmlDom;
    if (!*dom)
        return MDLERR_INSFMEMORY;
    // The holders must exist before the first element is created, as patterns and new elements go
    // into them.
    makeHolder(*dom);
    return SUCCESS;
}

// The elements go with the document, but node and list handles are separate objects and still need
// their own free calls.
void mdlXMLDom_free(XmlDomRef dom) { delete dom; }

StatusInt mdlXMLDom_load(XmlDomRef dom, const MSWChar* path)
{
    if (!dom || !path || !*path)
        return MDLERR_BADARG;
    std::string native = hostUtil::nativePath(path);
    FILE* in = std::fopen(native.c_str(), "rb");
    if (!in)
        return MDLERR_NOSUCHFILE;
    std::string bytes;
    char chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, in)) > 0)
        bytes.append(chunk, n);
    std::fclose(in);
    // Parsing into a separate document leaves the current one untouched when the text is
    // malformed.
    pugi::xml_document loaded;
    if (!loaded.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_auto))
        return MDLERR_XMLPARSEERROR;
    // The patterns and pending pointers refer to nodes that the reset destroys, so the map must be
    // emptied and filled anew. Handles taken before a load are no longer usable.
    dom->byName.clear();
    dom->doc.reset(loaded);
    dom->root = dom->doc.document_element();
    makeHolder(dom);
    return SUCCESS;
}

StatusInt mdlXMLDom_save(XmlDomRef dom, int options, const MSWChar* path, const MSWChar* styleSheet,
                         const MSWChar* indentText, const MSWChar* encoding, bool omitDeclaration,
                         bool indent, bool writeBom)
{
    if (!dom || !path || !*path || options != XMLDOM_SAVE_FILE)
        return MDLERR_BADARG;
    if (encoding && wcscasecmp(encoding, L"UTF-8") != 0)
        return MDLERR_BADARG;
    if (styleSheet && std::wcschr(styleSheet, L'"'))   /* the href is written as given */
        return MDLERR_BADARG;
    // The arguments are checked before this point because opening with "wb" empties an existing
    // file.
    FILE* out = hostFault::openWriting(hostUtil::nativePath(path), "wb");
    if (!out)
        return MDLERR_ACCESSVIOLATION;
    FileWriter writer;
    writer.out = out;
    std::string head;
    if (writeBom)
        head += "\xEF\xBB\xBF";
    const char* lineEnd = indent ? "\n" : "";
    if (!omitDeclaration)
        head += std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + lineEnd;
    if (styleSheet)
    {
        head += "<?xml-stylesheet type=\"text/xsl\" href=\"" + hostUtil::toUtf8(styleSheet) + "\"?>" + lineEnd;
    }
    // The mark, the declaration and the style sheet line are written in that order ahead of the
    // tree. A document without a root is saved with this head alone.
    writer.write(head.data(), head.size());
    if (dom->root)
    {
        std::string step = indentText ? hostUtil::toUtf8(indentText) : std::string("  ");
        dom->root.print(writer, step.c_str(), indent ? pugi::format_indent : pugi::format_raw, pugi::encoding_utf8);
    }
    bool failed = writer.failed || std::fflush(out) != 0;
    // fclose stands on the left so that it runs even after an earlier failure. Its own result
    // counts too, as buffered data may fail to reach the file just then.
    failed = std::fclose(out) != 0 || failed;
    return failed ? MDLERR_ACCESSVIOLATION : SUCCESS;
}

StatusInt mdlXMLDom_createElement(XmlNodeRef* element, XmlDomRef dom, const MSWChar* name)
{
    if (!element || !dom || !name || !*name)
        return MDLERR_BADARG;
    Utf8 utf8(name);
    if (!utf8)
        return MDLERR_INSFMEMORY;
    // Keeping a pointer to the pattern is enough for a new element; no node is added for it until
    // made() or setValue needs one.
    const CXmlPattern& pattern = patternOf(dom, std::string_view(utf8.c_str(), utf8.length()));
    if (pattern.empty)
    {
        *element = new (std::nothrow) CXmlNode{pugi::xml_node(), dom, &pattern};
        return *element ? SUCCESS : MDLERR_INSFMEMORY;
    }
    // A name without a pattern gets its node at once, so a value set on it becomes a text child.
    pugi::xml_node node = dom->detached.append_child(utf8.c_str());
    *element = node ? handle(dom, node) : nullptr;
    return *element ? SUCCESS : MDLERR_INSFMEMORY;
}

StatusInt mdlXMLDom_setRootElement(XmlDomRef dom, XmlNodeRef element)
{
    if (!dom || !element || element->dom != dom)
        return MDLERR_BADARG;
    made(element);
    if (dom->root == element->node)
        return SUCCESS;
    // The new root is moved in before the old one is removed. A failed move thus keeps the old
    // root, and an element taken from within the old root's tree survives its removal.
    pugi::xml_node moved = dom->doc.insert_move_before(element->node, dom->detached);
    if (!moved)
        return MDLERR_BADARG;
    // Destroys the old root with its whole tree, so handles into that tree must not be used
    // afterwards.
    if (dom->root)
        dom->doc.remove_child(dom->root);
    dom->root = moved;
    element->node = moved;
    return SUCCESS;
}

StatusInt mdlXMLDom_getRootElement(XmlNodeRef* root, XmlDomRef dom)
{
    if (!root || !dom)
        return MDLERR_BADARG;
    *root = nullptr;
    if (!dom->root)
        return MDLERR_NOTFOUND;
    *root = handle(dom, dom->root);
    return *root ? SUCCESS : MDLERR_INSFMEMORY;
}

void mdlXMLDomNode_free(XmlNodeRef node) { delete node; }

StatusInt mdlXMLDomNode_getName(MSWChar* name, int* numChars, XmlNodeRef node)
{
    if (!node)
        return MDLERR_BADARG;
    // Even reading the name makes a pending element, after which a value is stored as a text
    // child.
    return textOut(name, numChars, hostUtil::fromUtf8(made(node).name()));
}

StatusInt mdlXMLDomNode_getValue(MSWChar* value, int* numChars, XmlNodeRef node)
{
    if (!node)
        return MDLERR_BADARG;
    // text() finds an embedded value as well as a text child, so both forms read alike; an element
    // without text gives an empty string.
    return textOut(value, numChars, hostUtil::fromUtf8(made(node).text().get()));
}

StatusInt mdlXMLDomNode_setValue(XmlNodeRef node, const MSWChar* value)
{
    if (!node || !value)
        return MDLERR_BADARG;
    Utf8 utf8(value);
    if (!utf8)
        return MDLERR_INSFMEMORY;
    if (node->pending && utf8.length())
    {
        /* the first thing done to a new element: it holds the value itself */
        pugi::xml_node valued = node->dom->detached.append_copy(node->pending->valued);
        if (!valued)
            return MDLERR_INSFMEMORY;
        node->node = valued;
        node->pending = nullptr;
    }
    else if (!utf8.length())
        unembed(made(node));   /* an emptied value keeps its text child, as "<a></a>" */
    // Replaces the embedded value or the first text child, and adds a text child if there is
    // neither. Child elements stay.
    return made(node).text().set(utf8.c_str(), utf8.length()) ? SUCCESS : MDLERR_BADARG;
}

bool mdlXMLDomNode_hasChildNodes(XmlNodeRef node)
{
    // Text children do not count, so an element holding just a value gives false.
    return node && made(node).find_child([](pugi::xml_node n) { return n.type() == pugi::node_element; });
}

StatusInt mdlXMLDomNode_getChildNodes(XmlNodeListRef* list, XmlNodeRef node)
{
    if (!list || !node)
        return MDLERR_BADARG;
    *list = new (std::nothrow) CXmlNodeList{{}, 0, node->dom};
    if (!*list)
        return MDLERR_INSFMEMORY;
    // Collects direct child elements in document order, skipping text. Removing one of them later
    // leaves a stale entry in the list.
    for (pugi::xml_node child : made(node).children())
        if (child.type() == pugi::node_element)
            (*list)->nodes.push_back(child);
    return SUCCESS;
}

StatusInt mdlXMLDomElement_appendChild(XmlNodeRef parent, XmlNodeRef child)
{
    // made() has to run before the type test, since a pending parent has no node yet. Both handles
    // must belong to one document because nodes are moved, not copied.
    if (!parent || !child || parent->dom != child->dom || made(parent).type() != pugi::node_element)
        return MDLERR_BADARG;
    made(child);   /* a parent's embedded value is written before its children, as a text child is */
    /* already where it goes (a list appended again after each row it gets): nothing moves */
    if (child->node && parent->node.last_child() == child->node)
        return SUCCESS;
    // The child leaves its former parent or the detached holder and becomes the last child,
    // keeping its own subtree.
    pugi::xml_node moved = parent->node.append_move(child->node);
    if (!moved)
        return MDLERR_BADARG;   /* an element into itself or its own tree */
    child->node = moved;
    return SUCCESS;
}

StatusInt mdlXMLDomNode_removeChild(XmlNodeRef parent, XmlNodeRef child)
{
    if (!parent || !child)
        return MDLERR_BADARG;
    // A handle emptied by an earlier removal has a null node and ends here. The parent test
    // accepts direct children, not deeper descendants.
    if (!made(child) || child->node.parent() != made(parent))
        return MDLERR_NOTFOUND;
    if (!parent->node.remove_child(child->node))
        return MDLERR_NOTFOUND;
    // The removal destroyed the child's tree, so this handle is emptied. Other handles to the
    // child or its descendants are not updated.
    child->node = pugi::xml_node();
    return SUCCESS;
}

StatusInt mdlXMLDomNode_getXmlText(MSWChar* text, int* numChars, XmlNodeRef node)
{
    // Refuses a handle whose element has been removed.
    if (!node || !made(node))
        return MDLERR_BADARG;
    StringWriter writer;
    // Raw format adds no indentation or line breaks, so the text contains just what the tree
    // holds.
    node->node.print(writer, "", pugi::format_raw, pugi::encoding_utf8);
    return textOut(text, numChars, hostUtil::fromUtf8(writer.result.c_str()));
}

void mdlXMLDomNodeList_free(XmlNodeListRef list) { delete list; }

// Counts all nodes in the list, however many getNextNode has already returned.
int mdlXMLDomNodeList_getNumNodes(XmlNodeListRef list)
{
    return list ? static_cast<int>(list->nodes.size()) : 0;
}

StatusInt mdlXMLDomNodeList_getNextNode(XmlNodeRef* node, XmlNodeListRef list)
{
    if (!node || !list)
        return MDLERR_BADARG;
    *node = nullptr;
    // The end of the list is reported as MDLERR_NOTFOUND with a null node. The cursor does not go
    // back, so another pass needs a new list.
    if (list->next >= list->nodes.size())
        return MDLERR_NOTFOUND;
    *node = handle(list->dom, list->nodes[list->next++]);
    return *node ? SUCCESS : MDLERR_INSFMEMORY;
}

StatusInt mdlXMLDomElement_addAttribute(XmlNodeRef element, const MSWChar* name, int type, const void* value)
{
    if (!element || !name || !*name || !value || type < XMLDATATYPE_STRING || type > XMLDATATYPE_INT64)
        return MDLERR_BADARG;
    std::string key = hostUtil::toUtf8(name);
    // An existing attribute is reused, so setting the same name twice replaces its value instead
    // of adding a duplicate.
    pugi::xml_attribute a = made(element).attribute(key.c_str());
    if (!a)
        a = element->node.append_attribute(key.c_str());
    return a && a.set_value(valueText(type, value).c_str()) ? SUCCESS : MDLERR_INSFMEMORY;
}

StatusInt mdlXMLDomElement_getAttribute(void* buffer, int* size, XmlNodeRef element, const MSWChar* name, int type)
{
    return readAttribute(buffer, size, element, name, type);
}

StatusInt mdlXMLDomElement_getAttributeExt(void* buffer, int size, XmlNodeRef element, const MSWChar* name, int type)
{
    // size is a local copy, so the caller does not learn how much was written; a text shorter than
    // the buffer gets no terminator to mark its end.
    return readAttribute(buffer, &size, element, name, type);
}

int mdlXMLDomElement_getNumAttributes(XmlNodeRef element)
{
    if (!element)
        return 0;
    int n = 0;
    // The attributes are a linked list without a stored count, so they are walked each time.
    for (pugi::xml_attribute a = made(element).first_attribute(); a; a = a.next_attribute())
        n++;
    return n;
}

StatusInt mdlXMLDomElement_getAttributeName(MSWChar* name, int* numChars, XmlNodeRef element, int index)
{
    if (!element || index < 0)
        return MDLERR_BADARG;
    pugi::xml_attribute a = made(element).first_attribute();
    // Index 0 is the first attribute and each step follows one link. An index at or past the count
    // runs off the end and gives MDLERR_NOTFOUND.
    for (int i = 0; a && i < index; i++)
        a = a.next_attribute();
    if (!a)
        return MDLERR_NOTFOUND;
    return textOut(name, numChars, hostUtil::fromUtf8(a.name()));
}
