/* The element-template tree of a design file (mdlElementTemplate.h): its nodes, and the
   text of its lines that the text form and the stream "ElementTemplates" share. */
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>
#include "mdlElementTemplate.h"

struct DgnFile;

/* one entry of a parameter: the fields its kind uses */
struct ElementTemplateValue
{
    Int64         number = 0;      /* colour, weight, style, class, mode, fill colour */
    bool          gradient = false;
    double        scale = 0;
    std::wstring  name;            /* level, cell, text or dimension style */
    TextParamWide text{};
    DPoint2d      size{};
    PatternParams pattern{};
};

struct ElementTemplateInstance
{
    std::map<int, std::vector<ElementTemplateValue>> params;
};

struct ElementTemplateNode
{
    UInt64                   id = 0;
    std::wstring             name;
    bool                     group = true;
    bool                     hasInstance = false;
    ElementTemplateInstance  instance;
    std::vector<std::unique_ptr<ElementTemplateNode>> children;
};

namespace dgn {

/* the node of that id under root (root itself for 0), null when none */
ElementTemplateNode* findTemplateNode(ElementTemplateNode* root, UInt64 id);
/* the tree's lines in tree order ("template", "template-group", "template-param"); empty
   without nodes */
std::string elementTemplateLines(const DgnFile& file);
/* Reads one line of those (word and its key=value fields) into the file's tree, adding the
   root when it has none. False with a message for a line at fault. */
bool readElementTemplateLine(DgnFile* file, const std::string& word, const std::map<std::string, std::string>& fields,
                             std::string* error);
/* the lines of a stored stream; false with a message at the first line at fault */
bool readElementTemplateText(DgnFile* file, const std::string& text, std::string* error);

} // namespace dgn
