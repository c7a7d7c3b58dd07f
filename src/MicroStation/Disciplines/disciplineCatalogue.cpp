/*
 * Compares the discipline packages offered by a catalogue file with those installed on disk, and
 * lists what is new or different. Both sources are XML with an ECSchema element, read through
 * small owning wrappers that free documents and nodes on every return. readAvailable must run
 * first, as it fills the available packages that buildUpdateRows and chosenPackages draw on.
 * buildUpdateRows then scans the installed folders afresh and pairs packages by name, while
 * chosenPackages picks the offered packages that match the user's choices by name and version.
 */
#include "disciplineCatalogue.h"
#include <cwchar>
#include <cwctype>
#include <set>
#include "disciplines.h"
#include "mainSettings.h"
#include "mdlXMLDom.h"
#include "qxData.h"
#include "settingsXml.h"
#include "winBase.h"
#include "winCrt.h"

namespace {

/* Owns a document; the reader never processes a document type declaration, so entities a
   downloaded file declares are not expanded and nothing outside the file is fetched. */
struct CatalogueDom
{
    // Remains null if creation fails; load tests for that, so the constructor does not have to
    // report it.
    XmlDomRef dom = nullptr;
    CatalogueDom() { mdlXMLDom_create(&dom); }
    ~CatalogueDom() { mdlXMLDom_free(dom); }
    CatalogueDom(const CatalogueDom&) = delete;
    CatalogueDom& operator=(const CatalogueDom&) = delete;
    bool load(const std::wstring& file) { return dom && mdlXMLDom_load(dom, file.c_str()) == SUCCESS; }
};

struct CatalogueNode
{
    XmlNodeRef node = nullptr;
    CatalogueNode() = default;
    ~CatalogueNode() { mdlXMLDomNode_free(node); }
    CatalogueNode(const CatalogueNode&) = delete;
    CatalogueNode& operator=(const CatalogueNode&) = delete;
    // The source is set to null so that exactly one object frees the node. The same holds for the
    // assignment below.
    CatalogueNode(CatalogueNode&& other) noexcept : node(other.node) { other.node = nullptr; }
    CatalogueNode& operator=(CatalogueNode&& other) noexcept
    {
        // Without this test a self-assignment would free the node and then lose it.
        if (this != &other)
        {
            mdlXMLDomNode_free(node);
            node = other.node;
            other.node = nullptr;
        }
        return *this;
    }
};

std::wstring catalogueNodeName(XmlNodeRef node)
{
    // Called twice: the first call, with a null buffer, only asks for the length, and the second
    // fills a buffer with one element more for the terminator.
    int chars = 0;
    if (mdlXMLDomNode_getName(nullptr, &chars, node) != SUCCESS || chars <= 0)
        return std::wstring();
    std::wstring name(size_t(chars) + 1, L'\0');
    int room = chars + 1;
    if (mdlXMLDomNode_getName(name.data(), &room, node) != SUCCESS)
        return std::wstring();
    // room goes in as the capacity and is read back as a length, capped at chars. Returning
    // through c_str() then cuts the text at the first terminator, so it does not matter whether
    // that was counted.
    name.resize(size_t(room < chars ? room : chars));
    return name.c_str();
}

std::wstring catalogueNodeText(XmlNodeRef node)
{
    // Same two calls as in catalogueNodeName. An empty element and a failed read both give an
    // empty string, so callers cannot tell them apart.
    int chars = 0;
    if (mdlXMLDomNode_getValue(nullptr, &chars, node) != SUCCESS || chars <= 0)
        return std::wstring();
    std::wstring value(size_t(chars) + 1, L'\0');
    int room = chars + 1;
    if (mdlXMLDomNode_getValue(value.data(), &room, node) != SUCCESS)
        return std::wstring();
    value.resize(size_t(room < chars ? room : chars));
    return value.c_str();
}

/* The child elements of node, in order. */
std::vector<CatalogueNode> catalogueChildren(XmlNodeRef node)
{
    std::vector<CatalogueNode> children;
    XmlNodeListRef list = nullptr;
    if (!node || mdlXMLDomNode_getChildNodes(&list, node) != SUCCESS || !list)
        return children;
    // One object receives each node in turn. Moving it into the vector sets its pointer back to
    // null, so the next call does not overwrite a node that is still owned.
    CatalogueNode child;
    while (mdlXMLDomNodeList_getNextNode(&child.node, list) == SUCCESS && child.node)
        children.push_back(std::move(child));
    mdlXMLDomNodeList_free(list);
    return children;
}

bool sameNameNoCase(const std::wstring& a, const wchar_t* b)
{
    return _wcsicmp(a.c_str(), b) == 0;
}

/* The first element of the tree named name (the element itself included), depth first,
   as "//name" selects it. */
bool catalogueFindElement(CatalogueNode& found, XmlNodeRef node, const wchar_t* name)
{
    // Looks below node only and tests each child before descending into it, so an outer match is
    // found ahead of an inner one. found is untouched when nothing matches.
    for (CatalogueNode& child : catalogueChildren(node))
    {
        if (catalogueNodeName(child.node) == name)
        {
            found = std::move(child);
            return true;
        }
        if (catalogueFindElement(found, child.node, name))
            return true;
    }
    return false;
}

/* The document's first ECSchema element. */
bool catalogueSchema(CatalogueNode& schema, const CatalogueDom& doc)
{
    CatalogueNode root;
    if (mdlXMLDom_getRootElement(&root.node, doc.dom) != SUCCESS || !root.node)
        return false;
    // The root has to be tested here, since catalogueFindElement begins with its children.
    if (catalogueNodeName(root.node) == L"ECSchema")
    {
        schema = std::move(root);
        return true;
    }
    return catalogueFindElement(schema, root.node, L"ECSchema");
}

/* The first child of node with that name (exact), or false. */
bool catalogueChild(CatalogueNode& found, XmlNodeRef node, const wchar_t* name)
{
    for (CatalogueNode& child : catalogueChildren(node))
        if (catalogueNodeName(child.node) == name)
        {
            // Moved out of the temporary vector; the remaining children are freed with it.
            found = std::move(child);
            return true;
        }
    return false;
}

std::wstring catalogueWithSeparator(std::wstring folder)
{
    // An empty folder stays empty instead of turning into '/', the root; readInstalled relies on
    // this to notice an unset directory.
    if (!folder.empty() && folder.back() != L'/' && folder.back() != L'\\')
        folder += L'/';
    return folder;
}

bool catalogueFileExists(const std::wstring& path)
{
    return _waccess(path.c_str(), 0) == 0;
}

/* The sub-folders of folder in listing order, without "." and ".." nor an install's scratch folders. */
std::vector<std::wstring> catalogueSubFolders(const std::wstring& folder)
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((catalogueWithSeparator(folder) + L"*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    // The first entry already came with FindFirstFileW, so it must be handled before asking for
    // the next.
    do
    {
        const std::wstring name = data.cFileName;
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && name != L"." && name != L".." &&
            !disciplines_isInstallScratch(name.c_str()))
            names.push_back(name);
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return names;
}

} // namespace

std::wstring disciplineCatalogue_manifestName(const std::wstring& disciplineFolder)
{
    // The document is declared before the nodes, so the nodes are freed first. The tests run left
    // to right and each uses the result of the one before. An empty string is returned if any of
    // them fails.
    CatalogueDom doc;
    CatalogueNode schema, nameNode;
    if (!doc.load(catalogueWithSeparator(disciplineFolder) + DISCIPLINECATALOGUE_MANIFEST) ||
        !catalogueSchema(schema, doc) || !catalogueChild(nameNode, schema.node, L"Name"))
        return std::wstring();
    return catalogueNodeText(nameNode.node);
}

long long disciplineCatalogue_readNumber(const std::wstring& text)
{
    // Reading stops at the first character that is no digit, so '12ab' gives 12; text without a
    // number gives 0, and values out of range are clamped to the limits of long long.
    return std::wcstoll(text.c_str(), nullptr, 10);
}

bool DisciplineUpdateManager::readAvailable(const std::wstring& file)
{
    // Cleared before loading, so after a failure the list is empty and does not still show the
    // packages of an earlier file.
    available.clear();
    CatalogueDom doc;
    CatalogueNode schema;
    if (!doc.load(file) || !catalogueSchema(schema, doc))
        return false;
    // Only direct children of the schema count as packages; other elements there are skipped. If a
    // field is repeated within a package, the last one wins.
    for (CatalogueNode& element : catalogueChildren(schema.node))
    {
        if (catalogueNodeName(element.node) != L"Discipline")
            continue;
        DisciplinePackage package;
        for (CatalogueNode& field : catalogueChildren(element.node))
        {
            const std::wstring name = catalogueNodeName(field.node);
            if (name == L"Name")
                package.name = catalogueNodeText(field.node);
            else if (name == L"Description")
                package.description = catalogueNodeText(field.node);
            else if (name == L"Version")
                package.version = catalogueNodeText(field.node);
            else if (name == L"Company")
                package.company = catalogueNodeText(field.node);
            else if (name == L"URL")
                package.url = catalogueNodeText(field.node);
            else if (name == L"CRC")
                package.crc = disciplineCatalogue_readNumber(catalogueNodeText(field.node));
        }
        // A package without name, version or address could not be matched or fetched, so it is
        // left out. Description, company and CRC may be absent.
        if (!package.name.empty() && !package.version.empty() && !package.url.empty())
            available.emplace(package.name, package);
    }
    return true;
}

std::wstring DisciplineUpdateManager::readTableFileCrc(const std::wstring& file)
{
    CatalogueDom doc;
    CatalogueNode schema, checksum;
    if (!doc.load(file) || !catalogueSchema(schema, doc) || !catalogueChild(checksum, schema.node, L"CRCchecksum"))
        return std::wstring();
    // Room for 64 characters and the terminator. The checksum is returned as text because
    // readInstalled compares it with the manifest's text before turning it into a number.
    char text[65] = "";
    if (!settingsXml_getAttribute(checksum.node, XMLDATATYPE_STRING, "CRC", text, int(sizeof text)))
        return std::wstring();
    wchar_t wide[65] = L"";
    qxData_wideFromCp1252Field(wide, 65, text, sizeof text);
    return wide;
}

std::vector<DisciplinePackage> DisciplineUpdateManager::readInstalled()
{
    std::vector<DisciplinePackage> installed;
    const std::wstring folder = catalogueWithSeparator(gSettings.config.cDisciplinesDirW);
    // Without a configured directory there is nothing to scan; going on would search relative to
    // the current folder.
    if (folder.empty())
        return installed;
    for (const std::wstring& sub : catalogueSubFolders(folder))
    {
        CatalogueDom doc;
        CatalogueNode schema, nameNode, versionNode, tables;
        // A folder counts as installed only if its manifest loads and has a name, a version and a
        // table section; others are passed over silently.
        if (!doc.load(folder + sub + L"/" DISCIPLINECATALOGUE_MANIFEST) || !catalogueSchema(schema, doc) ||
            !catalogueChild(nameNode, schema.node, L"Name") || !catalogueChild(versionNode, schema.node, L"Version") ||
            !catalogueChild(tables, schema.node, L"FeatureTables"))
            continue;
        DisciplinePackage package;
        package.name = catalogueNodeText(nameNode.node);
        package.version = catalogueNodeText(versionNode.node);
        /* the manifest came with a downloaded archive: its name is joined into a path */
        if (!disciplines_isSafeName(package.name.c_str()))
            continue;
        // Built from the name in the manifest and not from the folder just listed, which is why
        // that name is checked above.
        const std::wstring tableFolder = folder + package.name + L"/";
        for (CatalogueNode& table : catalogueChildren(tables.node))
        {
            if (catalogueNodeName(table.node) != L"Table")
                continue;
            std::wstring tableName, storedCrc;
            for (CatalogueNode& field : catalogueChildren(table.node))
            {
                // These two names are compared without regard to case, unlike the other elements
                // read here.
                const std::wstring name = catalogueNodeName(field.node);
                if (sameNameNoCase(name, L"name"))
                    tableName = catalogueNodeText(field.node);
                else if (sameNameNoCase(name, L"crc"))
                    storedCrc = catalogueNodeText(field.node);
            }
            const std::wstring file = tableFolder + tableName + L".xml";
            // The name check comes first, so a table name that could lead out of the folder is not
            // looked up on disk. Such a table counts as not existing.
            const bool exists = disciplines_isSafeName(tableName.c_str()) && catalogueFileExists(file);
            const std::wstring fileCrc = exists ? readTableFileCrc(file) : std::wstring();
            // The package is modified locally if a table file is gone or its checksum differs from
            // the manifest's. Without a stored checksum only the presence of the file is tested.
            if (!exists || (!storedCrc.empty() && storedCrc != fileCrc))
                package.modified = true;
            // The package checksum is the sum of those of its tables: 100 and 250 add up to 350,
            // which buildUpdateRows compares with the CRC in the catalogue.
            if (exists)
                package.crc += disciplineCatalogue_readNumber(fileCrc);
        }
        installed.push_back(package);
    }
    return installed;
}

std::vector<DisciplineUpdateRow> DisciplineUpdateManager::buildUpdateRows()
{
    // Read once before the loop, because it opens every manifest and table file.
    const std::vector<DisciplinePackage> installed = readInstalled();
    std::vector<DisciplineUpdateRow> rows;
    for (const auto& [name, package] : available)
    {
        DisciplineUpdateRow row;
        // Copies just the package part; the fields about the installed copy keep their defaults,
        // which is how a package that is not installed appears.
        static_cast<DisciplinePackage&>(row) = package;
        const DisciplinePackage* match = nullptr;
        for (const DisciplinePackage& candidate : installed)
            if (candidate.name == package.name)
            {
                match = &candidate;
                break;
            }
        if (match)
        {
            row.installedVersion = match->version;
            row.clientModified = match->modified;
            // Checksums are compared only between equal versions, where a difference means that
            // the offered package changed without a new version. A catalogue CRC of 0 stands for
            // none given and is not compared.
            if (row.installedVersion == package.version && package.crc != 0)
                row.serverModified = package.crc != match->crc;
            // An unchanged package of the same version gets no row. With 1.2 installed and 1.3
            // offered a row is made; versions are compared as text for equality only, so their
            // order plays no part.
            if (row.installedVersion == package.version && !row.clientModified && !row.serverModified)
                continue;
        }
        rows.push_back(row);
    }
    return rows;
}

std::vector<DisciplineUpdateRow> DisciplineUpdateManager::chosenPackages()
{
    std::vector<DisciplineUpdateRow> rows;
    // Rows follow the order of the choices. A choice that is no longer offered in that version
    // yields no row and no error.
    for (const DisciplineChoice& choice : chosen)
    {
        auto [first, last] = available.equal_range(choice.name);
        for (auto it = first; it != last; ++it)
            if (it->second.version == choice.version)
            {
                // Only the package part is filled here; the installed state is not looked up
                // again.
                DisciplineUpdateRow row;
                static_cast<DisciplinePackage&>(row) = it->second;
                rows.push_back(row);
            }
    }
    return rows;
}
