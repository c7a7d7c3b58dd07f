#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <string>
#include "comSymbWriteDataFields.h"
#include "mdlElement.h"
#include "mdlHeap.h"
#include "qxElm.h"
#include "qxStringDynamic.h"
#include "qxStringToken.h"
#include "qxText.h"

typedef QXLIB_LINKEDLISTNODE Node;

static void releaseRecord(void* member)
{
    if (member)
        dlmSystem_mdlFree(static_cast<COMSYMB_DATAFIELD_RECORD*>(member)->text);
}

namespace {
struct Collect
{
    Node* list;
    bool  failed;
};
}

static int collectText(MSElement* el, void* arg, DgnModelRefP model, MSElementDescr*)
{
    if (mdlElement_getType(el) != TEXT_ELM)
        return 0;
    auto* c = static_cast<Collect*>(arg);
    TextBlockPtr block = TextHandlerBase::GetFirstTextPartValue(el, model);
    if (!block)
        return 0;
    COMSYMB_DATAFIELD_RECORD rec{};
    std::wstring texts;
    for (const TextRun& run : block->GetRuns())
    {
        if (run.type != TEXTRUN_EDField || rec.numFields == COMSYMB_MAX_DATAFIELDS)
            continue;
        size_t start = texts.size() + 1;
        if (start > 255 || run.text.size() > 255)
            break;   /* a start or length a field cannot hold */
        rec.fields[rec.numFields++] = TextEDField{UInt8(start), UInt8(run.text.size()), UInt8(run.edJustification)};
        texts += run.text;
    }
    if (!rec.numFields)
        return 0;
    rec.text = static_cast<WChar*>(dlmSystem_mdlMalloc((texts.size() + 1) * sizeof(WChar)));
    if (rec.text)
        std::wmemcpy(rec.text, texts.c_str(), texts.size() + 1);
    if (!rec.text || qxList_insertAfterMemberIndex(c->list, -1, 1, &rec) != QX_SUCCESS)
    {
        dlmSystem_mdlFree(rec.text);
        c->failed = true;
        return QX_ERROR;
    }
    return 0;
}

int comSymbWrite_collectDataFields(MSElementDescr* descr, DgnModelRefP model, QXLIB_LINKEDLISTNODE** out)
{
    if (!out)
        return QX_ERROR;
    *out = nullptr;
    if (!descr)
        return QX_ERROR;
    Collect c{qxList_create(sizeof(COMSYMB_DATAFIELD_RECORD), 0, 0, 0), false};
    if (!c.list)
        return QX_ERROR;
    qxElm_modifyElementDescr(&descr, model, 0, collectText, &c);
    if (c.failed)
    {
        qxList_destroyExt(&c.list, releaseRecord);
        return QX_ERROR;
    }
    *out = c.list;
    return QX_SUCCESS;
}

int comSymbWrite_freeDataFieldList(QXLIB_LINKEDLISTNODE** list)
{
    if (!list)
        return QX_ERROR;
    qxList_destroyExt(list, releaseRecord);
    return QX_SUCCESS;
}

int comSymbWrite_formatDataFields(QXLIB_LINKEDLISTNODE* list, wchar_t** out)
{
    if (!list || !out)
        return QX_ERROR;
    int number = 0;
    for (Node* node = list->next; node; node = node->next)
    {
        auto* rec = static_cast<const COMSYMB_DATAFIELD_RECORD*>(node->member);
        if (!rec)
            continue;
        size_t len = rec->text ? std::wcslen(rec->text) : 0;
        for (int f = 0; f < rec->numFields; ++f)
        {
            ++number;
            const TextEDField& field = rec->fields[f];
            if (qxTextNode_areEDFieldsBlank(rec->text, &field, 1))
                continue;
            size_t start = field.start - 1u, end = std::min<size_t>(start + field.len, len);
            while (end > start && std::iswspace(rec->text[end - 1]))
                --end;
            if (end <= start)
                continue;
            std::wstring item = std::to_wstring(number) + L'=';
            for (size_t i = start; i < end; ++i)
            {
                item += rec->text[i];
                if (rec->text[i] == L'"')
                    item += L'"';
            }
            if (item.find(L',') != std::wstring::npos)
                item = L'"' + item + L'"';
            size_t have = *out ? std::wcslen(*out) : 0;
            if (have && (*out)[have - 1] != L'\n')
                qxStringDynamic_addW(out, L",");
            qxStringDynamic_addW(out, item.c_str());
        }
    }
    return QX_ERROR;
}

int comSymbWrite_getDataFieldValue(wchar_t* out, const wchar_t* valueList, int n, int maxLength)
{
    if (!out || !valueList)
        return QX_ERROR;
    std::wstring list = valueList;
    if (list.size() >= 2 && list.front() == L'"' && list.back() == L'"')
        list = list.substr(1, list.size() - 2);
    wchar_t item[64];
    for (size_t at = 0; at < list.size();)
    {
        int used = qxStringToken_getCSV(item, list.c_str() + at, nullptr, nullptr, nullptr, L",", nullptr, L"\"", 63);
        if (used <= 0)
            break;
        at += size_t(used);
        if (!item[0])
            continue;
        const wchar_t* eq = std::wcschr(item, L'=');
        if (!eq)
            return QX_ERROR;
        long number = std::wcstol(item, nullptr, 10);
        if (number > n)
            return QX_ERROR;
        if (number == n)
        {
            size_t len = std::min(std::wcslen(eq + 1), size_t(maxLength > 0 ? maxLength : 0));
            std::wmemcpy(out, eq + 1, len);
            out[len] = 0;
            return QX_SUCCESS;
        }
    }
    return QX_ERROR;
}
