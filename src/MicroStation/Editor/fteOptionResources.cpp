/* The feature option dialogs (one per feature type, 2 to 11 and 48) with their tab pages
   and items, and the text-style components dialog 15. Every option item reports to the
   option item hook; the page rules decide what is shown and enabled. */
#include "fteOptionResources.h"
#include "conformChangeCriteria.h"
#include "dialogResources.h"
#include "fteDialog.h"
#include "fteEDF.h"
#include "fteHooks.h"
#include "fteOptionPages.h"

namespace {

// Every option item below carries this one hook id, so the code behind it tells items apart by
// their item id. The four prefixes after it are joined to a member name by the compiler's merging
// of adjacent string literals: FTEOPT_C "iClass" becomes "symbologyDialog.checks.iClass". Toggle
// 35257 uses that field to say whether the class counts, and option 37051 holds the value in
// "symbologyDialog.required.iClass". The names are plain text, so renaming a member in the
// structure still compiles here but leaves the old string behind.
#define FTEOPT_HOOK 0xa02a
#define FTEOPT_S    "symbologyDialog."
#define FTEOPT_C    "symbologyDialog.checks."
#define FTEOPT_R    "symbologyDialog.required."
#define FTEOPT_FTE  "gSettings.dialog.fte."

/* items laid out in two columns of rows below the tab list's header */
#define FTEOPT_ITEM(type, id, col, row, label, access, options, page)                                              \
    {(type), (id), {Int16(12 + (col) * 190), Int16(28 + (row) * 14), 180, 12}, (label), (access), FTEOPT_HOOK, 0, \
     0, (options), (page)}
// A toggle shows its own label and stores its state in the field named by access. Where access is
// nullptr, as for 35661 on the Hatch page, the table ties it to no field and the state has to be
// carried by code.
#define FTEOPT_TOG(id, col, row, label, access, page) \
    FTEOPT_ITEM(RTYPE_ToggleButton, id, col, row, label, access, nullptr, page)
// Text fields beside a toggle pass nullptr as label, because the toggle in column 0 of the same
// row already names the value: 35122 "Level range" at (0, 0) captions 36262 at (1, 0). A label is
// given where two fields need telling apart, such as "X:" and "Y:" of the text offset.
#define FTEOPT_TXT(id, col, row, label, access, page) FTEOPT_ITEM(RTYPE_Text, id, col, row, label, access, nullptr, page)
// The one short form that takes an option list. The list must be one of the null-ended arrays
// below, since the item stores just the pointer and no length.
#define FTEOPT_OPT(id, col, row, label, access, options, page) \
    FTEOPT_ITEM(RTYPE_OptionButton, id, col, row, label, access, options, page)
// A combo box gets no list here, so its choices have to be supplied at run time. Some also have no
// access string: 38003 is bound to "symbologyDialog.required.iFilled", while 38011 beside it on
// the Fill page is bound to nothing in this table.
#define FTEOPT_CMB(id, col, row, label, access, page) \
    FTEOPT_ITEM(RTYPE_ComboBox, id, col, row, label, access, nullptr, page)
// Buttons hold no value, hence no access string and no options; pressing one matters through the
// hook and the button's id.
#define FTEOPT_BTN(id, col, row, label, page) FTEOPT_ITEM(RTYPE_PushButton, id, col, row, label, nullptr, nullptr, page)
// Takes the same arguments as a push button but makes an icon command item; the label is still
// given although the item type differs.
#define FTEOPT_ICON(id, col, row, label, page) FTEOPT_ITEM(RTYPE_IconCmd, id, col, row, label, nullptr, nullptr, page)
// Static text that still carries the option hook and an id, so code can find it and replace its
// text. FTEEDF_ITEM_Label, for instance, starts as "<No Data Fields Defined>".
#define FTEOPT_LABEL(id, col, row, label, page) FTEOPT_ITEM(RTYPE_Label, id, col, row, label, nullptr, nullptr, page)
// A spin box for a number. Its limits and step are not part of the table. With a null access
// string, as for the "Row:" items 38662 and 38665, the number is not tied to a field here.
#define FTEOPT_SPIN(id, col, row, label, access, page) \
    FTEOPT_ITEM(RTYPE_SpinBox, id, col, row, label, access, nullptr, page)
// Generic items have no standard look or value, so the hook has to give them both; that is why
// label and access are null. They sit next to the pairs they concern, such as 40675 below the
// hatch spacing toggle and 40676 below the hatch angle toggle.
#define FTEOPT_LOCK(id, col, row, page) FTEOPT_ITEM(RTYPE_Generic, id, col, row, nullptr, nullptr, nullptr, page)
// The last field means something else here than in FTEOPT_ITEM: a page names the tab list that
// owns it, while an item names its page. Together they form the chain item, page, tab list. Item
// 36266 names page 42511, and that page names list 42300 in the cell dialog but 42310 in the
// any-element dialog. This is how fixed page ids can be reused in several dialogs.
#define FTEOPT_PAGE(tabs, id, label) \
    {RTYPE_TabPage, (id), {6, 20, 388, 220}, (label), nullptr, 0, 0, 0, nullptr, (tabs)}

/* pages every option dialog has */
#define FTEOPT_PAGE_Ranges     42500
// Several items of this page lie on the same spot and depend on the page rules to show the fitting
// one: the "Components:" and "Kilobytes:" spin boxes both sit at column 1, row 6. The "Bytes:"
// text 36423 and the "Length:" spin box 38664 are separate items on one field,
// required.iUserDataLength, so a change made in one must be redrawn in the other.
#define FTEOPT_PAGE_Properties 42502
// Rows of this page are shared out between the blocks. FTEOPT_COMMON fills rows 0 to 4, and below
// those the text block takes 5 to 7, the cell block 8 to 12 and the key-in 13. The any-element
// dialog uses all of them at once, so keep a new item inside its block's rows.
#define FTEOPT_PAGE_Drafting   42514
// Tag sets, tags, symbology and macro each have a toggle under checks, a text under required and a
// button to fill it. Tag values differ: their text shows
// gSettings.dialog.fte.tags.cMatchValueSummaryA, a summary held outside the symbology, so the rule
// text itself is not edited through that field.
#define FTEOPT_PAGE_Tags       42597
/* pages of some feature types */
#define FTEOPT_PAGE_Text       42590
// Present in the cell and any-element dialogs and in the cell change-criteria list, as each of
// them expands FTEOPT_CELL.
#define FTEOPT_PAGE_Cell       42511
// Comes with FTEOPT_FILL, which the shape, linear-with-shapes, hatch and any-element dialogs use.
// The plain linear dialog has no such page, yet the linear change-criteria list does.
#define FTEOPT_PAGE_Fill       42572
// Used by the linear dialog that also takes shapes and by no other list here; the change-criteria
// lists leave it out.
#define FTEOPT_PAGE_Types      42550
// Holds the hatch items and, in the hatch dialog, the cell library as well. In the any-element
// dialog the library sits on the Cell page instead, so that its items occur once per dialog.
#define FTEOPT_PAGE_Hatch      42595
// This page and the next two always come together, because FTEOPT_DIM creates all three.
// Dimensions and notes have them.
#define FTEOPT_PAGE_Dimension  42520
// Holds both the general terminator values and five symbol blocks, each built by
// FTEOPT_DIM_TERMINATOR and taking two rows.
#define FTEOPT_PAGE_Terminators 42527
// For dimensions this page also receives the text style, font and proportional items from
// FTEOPT_DIM_TEXT_RANGES; for notes those stay on the Text page.
#define FTEOPT_PAGE_DimText    42529

// As in each list below, the closing nullptr is the end mark; without it a reader would run past
// the array. Entries carry no values of their own, so text and position are all that identify
// them, and inserting one in the middle shifts those after it. "After line" belongs with the
// line-number spin box next to it, bound to keyin.dAtLine.
const MSWChar* const kOptKeyinPlaces[] = {L"First", L"After line", L"Last", nullptr};
// Shown beside the annotation lock toggle, above the hint. Its field, checks.iAnnotationScale, is
// also the one behind toggle 35341 on the Cell page, so look at both items before changing what
// the field may hold.
const MSWChar* const kOptAnnotationScales[] = {L"Model scale", L"Drawing scale", nullptr};
// Serves two independent settings: iRangeWildcardLevel on the Ranges page and iTagWildcardLevel on
// the Tags page. Each text equals its position, 0 to 5, so an entry can be read either way; keep
// that when extending the list.
const MSWChar* const kOptWildcardLevels[] = {L"0", L"1", L"2", L"3", L"4", L"5", nullptr};
// Says how the number in dLineSpacing is to be taken. Toggle 35103 covers both the number and this
// choice, since neither has a toggle of its own.
const MSWChar* const kOptLineSpacing[] = {L"Exact", L"Automatic", L"From Line Top", L"At Least", nullptr};
// Works with toggle 35120 and colour combo box 38014: the toggle turns the check on, this list
// picks the kind of match, and the combo box offers the colour.
const MSWChar* const kOptOverride[] = {L"Any colour", L"Override colour", nullptr};
// Unlike the other choices on the Text page, this one is stored under checks (iTextMatch) and not
// under required: it qualifies how the text string is treated, while the string itself is in
// required.cTextA.
const MSWChar* const kOptTemplate[] = {L"Forced", L"Suggested", nullptr};
// Two fields share the name iTextCase: toggle 35309 uses the one in checks and this list the one
// directly in symbologyDialog. "Not set" is therefore a choice of its own, apart from the toggle
// being off.
const MSWChar* const kOptCase[] = {L"Not set", L"Lower case", L"Upper case", nullptr};
// Chooses how text gets placed. The choice goes straight into symbologyDialog
// (biTextPlaceCommand), not into checks or required, because it steers drafting and is not a
// property an element is compared with.
const MSWChar* const kOptTextPlace[] = {L"Dialog", L"Keyin", L"Quillmarsh", L"User Defined", L"Bilingual Text", nullptr};
// Runs parallel to kOptCellOrigin: the same five choices in the same order, from any point at 0 to
// start-point at 4. Keep the two in step, although they are stored in separate fields, iTextOrigin
// and iPlaceCellOrigin.
const MSWChar* const kOptTextOrigin[] = {L"Any Point", L"Origin of Last Element", L"End-point of Last Element",
                                         L"Start & End-points of Last Element", L"Start-point of Last Element",
                                         nullptr};
// The cell counterpart of kOptTextOrigin. Only the wording differs: the end-point and start-point
// entries speak of the last linear element.
const MSWChar* const kOptCellOrigin[] = {L"Any Point", L"Origin of Last Element", L"End-point of Last Linear Element",
                                         L"Start & End-points of Last Element",
                                         L"Start-point of Last Linear Element", nullptr};
// The order suits the field it is bound to, required.iGraphicCell: the point cell comes first at 0
// and the graphic cell second at 1. Swapping the texts would turn the meaning of stored features
// round.
const MSWChar* const kOptCellType[] = {L"Point Cell", L"Graphic Cell", nullptr};
// For checking: whether a cell's scale is looked at, stored in required.iCellScaleMode and shown
// on the Cell page. The drafting list below starts with the same two words but belongs to another
// field.
const MSWChar* const kOptCellScaleCheck[] = {L"Always", L"Never", L"Allow Either", nullptr};
// For drafting: stored in required.iDraftScaleMode and shown on the Drafting page. It differs from
// the checking list in its third entry, where the user defines the scale instead of either being
// allowed.
const MSWChar* const kOptCellScaleDraft[] = {L"Always", L"Never", L"User Definable", nullptr};
// Used for two-way values under required, such as iAnnotationScaleLock and bDimExtensionLines. The
// toggle beside each says whether the value is checked at all, so "Off" here means "must be off"
// and not "not checked".
const MSWChar* const kOptOnOff[] = {L"Off", L"On", nullptr};
// Used by 37190 for the annotation cell. That item has no access string, so the answer is not
// written to a field by the table; toggle 35342 in front of it is bound to checks.iAnnotationCell.
const MSWChar* const kOptNoYes[] = {L"No", L"Yes", nullptr};
// Read together with toggle 35025: with the toggle off neither rule applies, and with it on the
// list decides between forbidding tags at 0 and demanding them at 1 in biCellTagsRequired.
const MSWChar* const kOptCellTags[] = {L"Must not have tags", L"Must have tags", nullptr};
// Belongs to 37119, one row under the tag rule on the Tags page. The item is bound to no field
// here, so loading and storing the choice is up to code.
const MSWChar* const kOptTagTreatment[] = {L"Allow User to Choose Tags", L"Use Cell Library Tags",
                                           L"Use Cell Instance Tags", nullptr};
// The list of 37015, another item without an access string; code has to set it from the working
// copy and take the choice back.
const MSWChar* const kOptLevelMode[] = {L"User Defined", L"Place Absolute", L"Place Relative", nullptr};
// Sets what a cell feature places, in iCellKind. Its position numbers are what a plain option list
// can tell the field, so add new kinds at the end, before the nullptr.
const MSWChar* const kOptCellKind[] = {L"Placement Cell", L"Pattern Cell",           L"Active Point",
                                       L"Line Terminator", L"Triforma Compound Cell", L"ZRT Cell with Type",
                                       nullptr};
// Where the user picks the cell from, stored in biChooseCellMode. The selector-file toggle and
// text in the next row of the Drafting page go with the selector entries.
const MSWChar* const kOptCellChoice[] = {L"Active Cell", L"MicroStation Cell Selector", L"Quillmarsh Cell Selector",
                                         L"Show Library Dialog", L"Compound Cell Dialog", nullptr};
// The positions line up as two flags: Scale is 1, Angle is 2, and Scale and Angle is 1 + 2 = 3,
// with None at 0. Keep this order if an entry is reworded. Toggle 35673 is a separate field of
// nearly the same name, checks.iPlaceCellInteractive.
const MSWChar* const kOptInteractive[] = {L"None", L"Scale", L"Angle", L"Scale and Angle", nullptr};
// The number entries are display texts, not values: the id itself is in required.iAttributeId,
// edited by text field 36421, while this list is bound to iUserDataType. Code must keep the two in
// agreement.
const MSWChar* const kOptUserDataKind[] = {L"User Defined", L"20299", L"22185", L"20343", L"31575", nullptr};
// Applies to the contents check of toggle 35322 and is stored in required.iUserDataMatchMode, next
// to the length of the data to compare.
const MSWChar* const kOptUserDataMatch[] = {L"Equals", L"Contains", L"Begins With", L"Ends With", nullptr};
// Used twice on the Properties page: 37216 is bound to props.iUserDataEntryType, and 37066 has no
// field. Both concern how bytes are shown or typed, not which bytes are required, so the first is
// kept in the dialog settings instead of the symbology.
const MSWChar* const kOptUserDataView[] = {L"Text", L"Hexadecimal", L"Words (hexadecimal)", L"Words (decimal)",
                                           nullptr};
// Decides which of two limits counts for the maximum size. The limits have separate fields,
// dComponentCount and dMemorySizeKB, whose spin boxes share one place on the page; switching this
// list therefore need not overwrite the other number.
const MSWChar* const kOptSizeKind[] = {L"Components", L"Kilobytes", nullptr};
// The comparison applied to the number in spin box 38663. With ">=" and 2, an element needs two or
// more tag sets; with "!=" and 0, it needs at least one. The order goes into iTagSetCountOperator,
// so treat it as fixed.
const MSWChar* const kOptTagCount[] = {L"=", L"<", L"<=", L">", L">=", L"!=", nullptr};
// The order is that of MicroStation's element class numbers, from 0 for primary to 6 for
// construction rule, so a position can stand for the class of an element. Do not sort or regroup
// the entries.
const MSWChar* const kOptClass[] = {L"Primary", L"Pattern Component", L"Construction", L"Dimension",
                                    L"Primary Rule",  L"Linear Pattern",    L"Construction Rule", nullptr};
// Besides the orientation and arrow-head options, this is the type list of the five terminator
// symbols. There each entry has matching fields: a symbol needs a character and a font, a cell
// needs a cell name, and "None" needs neither.
const MSWChar* const kOptTermType[] = {L"None", L"Symbol", L"Cell", nullptr};
// Shared by the dimension text frame (iDimTextFrame) and the note frame (iDimNotesFrame), which
// are checked by separate toggles and may differ within one feature.
const MSWChar* const kOptFrame[] = {L"None", L"Line", L"Box", L"Capsule", nullptr};

/* the items before the pages: tab list, general page, key-in, annotation scale and hint */
#define FTEOPT_BASE(tabs, lastPage)                                                                                \
    {RTYPE_TabPageList, (tabs), {6, 6, 388, 240}, nullptr, lastPage, FTEHOOKS_HOOK_TabPageList, 0, (tabs) + 20,    \
     nullptr, 0},                                                                                                  \
        FTEOPT_PAGE(tabs, (tabs) + 20, L"General"),                                                                \
        {RTYPE_MLText, FTEDIALOG_ITEM_KeyinText, {6, 252, 388, 36}, L"Key-in:", nullptr, FTEOPT_HOOK, 0, 0, nullptr,  \
         0},                                                                                                       \
        {RTYPE_OptionButton, FTEDIALOG_ITEM_KeyinPlace, {6, 292, 100, 12}, L"Place:",                              \
         "gSettings.dialog.feature.keyin.iPlacement", FTEOPT_HOOK, 0, 0, kOptKeyinPlaces, 0},                      \
        {RTYPE_SpinBox, FTEDIALOG_ITEM_KeyinLine, {110, 292, 40, 12}, nullptr, "gSettings.dialog.feature.keyin.dAtLine", \
         FTEOPT_HOOK, 0, 0, nullptr, 0},                                                                           \
        {RTYPE_ToggleButton, FTEDIALOG_ITEM_AnnotationLock, {160, 292, 110, 12}, L"Annotation scale",              \
         FTEOPT_C "iAnnotationScaleLock", FTEOPT_HOOK, 0, 0, nullptr, 0},                                          \
        {RTYPE_OptionButton, FTEDIALOG_ITEM_AnnotationScale, {274, 292, 110, 12}, nullptr,                         \
         FTEOPT_C "iAnnotationScale", FTEOPT_HOOK, 0, 0, kOptAnnotationScales, 0},                                 \
        {RTYPE_MLText, FTEDIALOG_ITEM_Hint, {6, 308, 388, 48}, nullptr, nullptr, 0, 0, 0, nullptr, 0}

/* ranges, properties, tags and drafting: every option dialog */
#define FTEOPT_COMMON(tabs)                                                                                        \
    FTEOPT_PAGE(tabs, FTEOPT_PAGE_Ranges, L"Ranges"), FTEOPT_PAGE(tabs, FTEOPT_PAGE_Properties, L"Properties"),    \
        FTEOPT_PAGE(tabs, FTEOPT_PAGE_Tags, L"Tags"), FTEOPT_PAGE(tabs, FTEOPT_PAGE_Drafting, L"Drafting"),        \
        FTEOPT_TOG(35122, 0, 0, L"Level range", FTEOPT_C "iLevelRange", FTEOPT_PAGE_Ranges),                       \
        FTEOPT_TXT(36262, 1, 0, nullptr, FTEOPT_S "cLevelRangeA", FTEOPT_PAGE_Ranges),                             \
        FTEOPT_BTN(34060, 1, 1, L"Levels...", FTEOPT_PAGE_Ranges),                                                 \
        FTEOPT_TOG(35123, 0, 2, L"Colour range", FTEOPT_C "iColourRange", FTEOPT_PAGE_Ranges),                     \
        FTEOPT_TXT(36263, 1, 2, nullptr, FTEOPT_S "cColourRangeA", FTEOPT_PAGE_Ranges),                            \
        FTEOPT_BTN(34061, 1, 3, L"Colours...", FTEOPT_PAGE_Ranges),                                                \
        FTEOPT_TOG(35124, 0, 4, L"Weight range", FTEOPT_C "iWeightRange", FTEOPT_PAGE_Ranges),                     \
        FTEOPT_TXT(36264, 1, 4, nullptr, FTEOPT_S "cWeightRangeA", FTEOPT_PAGE_Ranges),                            \
        FTEOPT_BTN(34062, 1, 5, L"Weights...", FTEOPT_PAGE_Ranges),                                                \
        FTEOPT_TOG(35125, 0, 6, L"Line style range", FTEOPT_C "iStyleRange", FTEOPT_PAGE_Ranges),                  \
        FTEOPT_TXT(36265, 1, 6, nullptr, FTEOPT_S "cStyleRangeA", FTEOPT_PAGE_Ranges),                             \
        FTEOPT_BTN(34063, 1, 7, L"Line styles...", FTEOPT_PAGE_Ranges),                                            \
        FTEOPT_OPT(37218, 0, 8, L"Wildcards:", FTEOPT_S "iRangeWildcardLevel", kOptWildcardLevels,                 \
                   FTEOPT_PAGE_Ranges),                                                                            \
        FTEOPT_TOG(35305, 0, 9, L"Use ranges when drafting", FTEOPT_C "iDraftByRanges", FTEOPT_PAGE_Ranges),       \
        FTEOPT_TOG(35258, 0, 0, L"Custom line style scale", FTEOPT_C "iLineStyleScale", FTEOPT_PAGE_Properties),   \
        FTEOPT_TXT(36300, 1, 0, nullptr, FTEOPT_R "dLineStyleScale", FTEOPT_PAGE_Properties),                      \
        FTEOPT_TOG(35260, 1, 1, L"By drawing scale", FTEOPT_R "iLineStyleScaleByDrawingScale",                     \
                   FTEOPT_PAGE_Properties),                                                                        \
        FTEOPT_TOG(35257, 0, 2, L"Class", FTEOPT_C "iClass", FTEOPT_PAGE_Properties),                              \
        FTEOPT_OPT(37051, 1, 2, nullptr, FTEOPT_R "iClass", kOptClass, FTEOPT_PAGE_Properties),                    \
        FTEOPT_TOG(35259, 0, 3, L"Graphic group", FTEOPT_C "iGraphicGroup", FTEOPT_PAGE_Properties),               \
        FTEOPT_TXT(36302, 1, 3, nullptr, FTEOPT_R "iGraphicGroup", FTEOPT_PAGE_Properties),                        \
        FTEOPT_TOG(35261, 0, 4, L"Design/model", FTEOPT_C "iModelName", FTEOPT_PAGE_Properties),                  \
        FTEOPT_CMB(38111, 1, 4, nullptr, FTEOPT_R "cModelNameA", FTEOPT_PAGE_Properties),                          \
        FTEOPT_TOG(35577, 0, 5, L"Maximum size", FTEOPT_C "iMaxSize", FTEOPT_PAGE_Properties),                     \
        FTEOPT_OPT(37115, 1, 5, nullptr, FTEOPT_C "biMaxSizeByMemory", kOptSizeKind, FTEOPT_PAGE_Properties),      \
        FTEOPT_SPIN(38661, 1, 6, L"Components:", FTEOPT_R "dComponentCount", FTEOPT_PAGE_Properties),              \
        FTEOPT_SPIN(38660, 1, 6, L"Kilobytes:", FTEOPT_R "dMemorySizeKB", FTEOPT_PAGE_Properties),                 \
        FTEOPT_TOG(35321, 0, 7, L"User data", FTEOPT_C "iUserData", FTEOPT_PAGE_Properties),                       \
        FTEOPT_ICON(39949, 0, 8, L"User data", FTEOPT_PAGE_Properties),                                            \
        FTEOPT_TXT(36421, 1, 7, L"Id:", FTEOPT_R "iAttributeId", FTEOPT_PAGE_Properties),                          \
        FTEOPT_OPT(37113, 1, 8, nullptr, FTEOPT_S "iUserDataType", kOptUserDataKind, FTEOPT_PAGE_Properties),      \
        FTEOPT_TOG(35322, 0, 9, L"Contents", FTEOPT_C "iUserDataContents", FTEOPT_PAGE_Properties),                \
        FTEOPT_TXT(36423, 1, 9, L"Bytes:", FTEOPT_R "iUserDataLength", FTEOPT_PAGE_Properties),                    \
        FTEOPT_OPT(37114, 0, 10, nullptr, FTEOPT_R "iUserDataMatchMode", kOptUserDataMatch, FTEOPT_PAGE_Properties), \
        FTEOPT_OPT(37216, 1, 10, nullptr, FTEOPT_FTE "props.iUserDataEntryType", kOptUserDataView,                 \
                   FTEOPT_PAGE_Properties),                                                                        \
        FTEOPT_SPIN(38664, 0, 11, L"Length:", FTEOPT_R "iUserDataLength", FTEOPT_PAGE_Properties),                 \
        {RTYPE_MLText, 40429, {12, 196, 370, 24}, nullptr, nullptr, FTEOPT_HOOK, 0, 0, nullptr,                    \
         FTEOPT_PAGE_Properties},                                                                                  \
        FTEOPT_SPIN(38662, 1, 11, L"Row:", nullptr, FTEOPT_PAGE_Properties),                                       \
        FTEOPT_SPIN(38665, 1, 11, L"Row:", nullptr, FTEOPT_PAGE_Properties),                                       \
        FTEOPT_OPT(37066, 1, 12, nullptr, nullptr, kOptUserDataView, FTEOPT_PAGE_Properties),                      \
        FTEOPT_TXT(36424, 0, 12, nullptr, nullptr, FTEOPT_PAGE_Properties),                                        \
        FTEOPT_TXT(36425, 0, 12, nullptr, nullptr, FTEOPT_PAGE_Properties),                                        \
        FTEOPT_TXT(36426, 0, 12, nullptr, nullptr, FTEOPT_PAGE_Properties),                                        \
        FTEOPT_TXT(36427, 0, 12, nullptr, nullptr, FTEOPT_PAGE_Properties),                                        \
        FTEOPT_TXT(36428, 0, 13, nullptr, nullptr, FTEOPT_PAGE_Properties),                                        \
        FTEOPT_TXT(36429, 0, 13, nullptr, nullptr, FTEOPT_PAGE_Properties),                                        \
        FTEOPT_TXT(36430, 0, 13, nullptr, nullptr, FTEOPT_PAGE_Properties),                                        \
        FTEOPT_TXT(36431, 0, 13, nullptr, nullptr, FTEOPT_PAGE_Properties),                                        \
        FTEOPT_TOG(35540, 0, 0, L"Tag count", FTEOPT_C "biTagCount", FTEOPT_PAGE_Tags),                            \
        FTEOPT_OPT(37194, 1, 0, nullptr, FTEOPT_R "iTagSetCountOperator", kOptTagCount, FTEOPT_PAGE_Tags),         \
        FTEOPT_SPIN(38663, 1, 1, nullptr, FTEOPT_R "dTagSetCount", FTEOPT_PAGE_Tags),                              \
        FTEOPT_TOG(35541, 0, 2, L"Tag sets", FTEOPT_C "biTagSets", FTEOPT_PAGE_Tags),                              \
        FTEOPT_TXT(36703, 1, 2, nullptr, FTEOPT_R "cTagSetsA", FTEOPT_PAGE_Tags),                                  \
        FTEOPT_BTN(34203, 1, 3, L"Tag sets...", FTEOPT_PAGE_Tags),                                                 \
        FTEOPT_TOG(35542, 0, 4, L"Tags", FTEOPT_C "biTags", FTEOPT_PAGE_Tags),                                     \
        FTEOPT_TXT(36704, 1, 4, nullptr, FTEOPT_R "cTagNamesA", FTEOPT_PAGE_Tags),                                 \
        FTEOPT_BTN(34204, 1, 5, L"Tags...", FTEOPT_PAGE_Tags),                                                     \
        FTEOPT_TOG(35545, 0, 6, L"Tag values", FTEOPT_C "biTagValues", FTEOPT_PAGE_Tags),                          \
        FTEOPT_TXT(36705, 1, 6, nullptr, FTEOPT_FTE "tags.cMatchValueSummaryA", FTEOPT_PAGE_Tags),                 \
        FTEOPT_TOG(39083, 0, 7, L"Show values", FTEOPT_FTE "tags.iDisplayed", FTEOPT_PAGE_Tags),                   \
        FTEOPT_BTN(34207, 1, 7, L"Tag values...", FTEOPT_PAGE_Tags),                                               \
        FTEOPT_OPT(37021, 0, 8, L"Wildcards:", FTEOPT_S "iTagWildcardLevel", kOptWildcardLevels, FTEOPT_PAGE_Tags), \
        FTEOPT_BTN(34208, 1, 8, L"Test...", FTEOPT_PAGE_Tags),                                                     \
        FTEOPT_TOG(35543, 0, 9, L"Tag symbology", FTEOPT_C "biTagSymbology", FTEOPT_PAGE_Tags),                    \
        FTEOPT_TXT(36706, 1, 9, nullptr, FTEOPT_R "cTagSymbologyA", FTEOPT_PAGE_Tags),                             \
        FTEOPT_BTN(34205, 1, 10, L"From feature...", FTEOPT_PAGE_Tags),                                            \
        FTEOPT_TOG(35544, 0, 11, L"Tag macro", FTEOPT_C "biTagMacro", FTEOPT_PAGE_Tags),                           \
        FTEOPT_TXT(36707, 1, 11, nullptr, FTEOPT_R "cTagMacroA", FTEOPT_PAGE_Tags),                                \
        FTEOPT_BTN(34206, 1, 12, L"Macro...", FTEOPT_PAGE_Tags),                                                   \
        {RTYPE_GroupBox, 40328, {6, 214, 388, 24}, L"Cell tags", nullptr, 0, 0, 0, nullptr, FTEOPT_PAGE_Tags},    \
        FTEOPT_TOG(35025, 0, 13, L"Cell tags", FTEOPT_C "iCellTags", FTEOPT_PAGE_Tags),                            \
        FTEOPT_OPT(37118, 1, 13, nullptr, FTEOPT_S "biCellTagsRequired", kOptCellTags, FTEOPT_PAGE_Tags),          \
        FTEOPT_OPT(37119, 1, 14, nullptr, nullptr, kOptTagTreatment, FTEOPT_PAGE_Tags),                            \
        FTEOPT_TOG(35663, 0, 0, L"Wait command", FTEOPT_C "iPostPlace", FTEOPT_PAGE_Drafting),               \
        FTEOPT_CMB(38123, 1, 0, nullptr, FTEOPT_S "iPostPlaceMode", FTEOPT_PAGE_Drafting),                         \
        FTEOPT_CMB(38124, 1, 1, nullptr, FTEOPT_S "iWaitCommandOff", FTEOPT_PAGE_Drafting),                        \
        FTEOPT_TOG(35671, 0, 1, L"Wait, then reset", FTEOPT_C "iPostPlaceOrReset", FTEOPT_PAGE_Drafting),          \
        FTEOPT_TXT(36718, 1, 2, L"Keyin: ", FTEOPT_S "cPostPlaceA", FTEOPT_PAGE_Drafting),                         \
        FTEOPT_BTN(34498, 0, 2, L"Feature...", FTEOPT_PAGE_Drafting),                                              \
        FTEOPT_TOG(35672, 0, 3, L"On reset", FTEOPT_C "iOnReset", FTEOPT_PAGE_Drafting),                           \
        FTEOPT_CMB(38125, 1, 3, nullptr, FTEOPT_S "iOnResetMode", FTEOPT_PAGE_Drafting),                           \
        FTEOPT_TXT(36719, 1, 4, L"Keyin: ", FTEOPT_S "cOnResetA", FTEOPT_PAGE_Drafting),                           \
        FTEOPT_BTN(34498, 0, 4, L"Feature...", FTEOPT_PAGE_Drafting)

/* the placement key-in of a drafted feature */
#define FTEOPT_KEYIN(row) FTEOPT_TXT(36410, 0, row, L"Place command:", FTEOPT_S "cPlaceCommandA", FTEOPT_PAGE_Drafting)

/* the three angles, on the page given */
#define FTEOPT_ANGLES(page, row)                                                                                   \
    FTEOPT_TOG(35338, 0, row, L"X angle", FTEOPT_C "iXAngle", page),                                               \
        FTEOPT_TXT(36700, 1, row, nullptr, FTEOPT_R "dAngleX", page),                                              \
        FTEOPT_TOG(35339, 0, (row) + 1, L"Y angle", FTEOPT_C "iYAngle", page),                                     \
        FTEOPT_TXT(36701, 1, (row) + 1, nullptr, FTEOPT_R "dAngleY", page),                                        \
        FTEOPT_TOG(35340, 0, (row) + 2, L"Angle", FTEOPT_C "iAngle", page),                                        \
        FTEOPT_TXT(36702, 1, (row) + 2, nullptr, FTEOPT_R "dAngleZ", page)

/* the cell library, on the page given */
#define FTEOPT_LIBRARY(page, row)                                                                                  \
    FTEOPT_TOG(35750, 0, row, L"Cell library", FTEOPT_C "iCellLibrary", page),                                     \
        FTEOPT_TXT(36303, 1, row, nullptr, FTEOPT_R "cCellLibraryA", page),                                        \
        FTEOPT_ICON(39905, 1, (row) + 1, L"Browse", page)

#define FTEOPT_TEXT(tabs)                                                                                          \
    FTEOPT_PAGE(tabs, FTEOPT_PAGE_Text, L"Text"),                                                                  \
        FTEOPT_TOG(35014, 0, 0, L"Font", FTEOPT_C "iTextFont", FTEOPT_PAGE_Text),                                  \
        FTEOPT_TXT(36204, 1, 0, nullptr, FTEOPT_R "cFontNameA", FTEOPT_PAGE_Text),                                 \
        FTEOPT_CMB(38001, 1, 1, nullptr, nullptr, FTEOPT_PAGE_Text),                                               \
        FTEOPT_TOG(35016, 0, 2, L"Width", FTEOPT_C "iTextWidth", FTEOPT_PAGE_Text),                                \
        FTEOPT_TXT(36261, 1, 2, nullptr, FTEOPT_FTE "text.dWidthUORs", FTEOPT_PAGE_Text),                          \
        FTEOPT_TOG(35015, 0, 3, L"Height", FTEOPT_C "iTextHeight", FTEOPT_PAGE_Text),                              \
        FTEOPT_TXT(36205, 1, 3, nullptr, FTEOPT_FTE "text.dHeightUORs", FTEOPT_PAGE_Text),                         \
        FTEOPT_TOG(35670, 0, 4, L"Proportional", FTEOPT_C "biScaleLock", FTEOPT_PAGE_Text),                        \
        FTEOPT_LOCK(40660, 1, 4, FTEOPT_PAGE_Text),                                                                \
        FTEOPT_TOG(35103, 0, 5, L"Line spacing", FTEOPT_C "iLineSpacing", FTEOPT_PAGE_Text),                       \
        FTEOPT_TXT(36255, 1, 5, nullptr, FTEOPT_R "dLineSpacing", FTEOPT_PAGE_Text),                               \
        FTEOPT_OPT(37007, 1, 6, nullptr, FTEOPT_R "iLineSpacingType", kOptLineSpacing, FTEOPT_PAGE_Text),          \
        FTEOPT_TOG(35312, 0, 7, L"Slant", FTEOPT_C "iTextSlant", FTEOPT_PAGE_Text),                                \
        FTEOPT_TXT(36411, 1, 7, nullptr, FTEOPT_R "dSlant", FTEOPT_PAGE_Text),                                     \
        FTEOPT_TOG(35109, 0, 8, L"Text style", FTEOPT_C "iTextStyle", FTEOPT_PAGE_Text),                           \
        FTEOPT_CMB(38012, 1, 8, nullptr, nullptr, FTEOPT_PAGE_Text),                                               \
        FTEOPT_BTN(34052, 1, 9, L"Components...", FTEOPT_PAGE_Text),                                               \
        FTEOPT_TOG(35120, 0, 10, L"Override colour", FTEOPT_C "iTextColour", FTEOPT_PAGE_Text),                    \
        FTEOPT_OPT(37011, 1, 10, nullptr, FTEOPT_R "iTextColourDiffers", kOptOverride, FTEOPT_PAGE_Text),          \
        FTEOPT_CMB(38014, 1, 11, nullptr, nullptr, FTEOPT_PAGE_Text),                                              \
        FTEOPT_TOG(35344, 0, 12, L"Style range", FTEOPT_C "iTextStyleRange", FTEOPT_PAGE_Ranges),                  \
        FTEOPT_TXT(36654, 1, 12, nullptr, FTEOPT_S "cTextStyleRangeA", FTEOPT_PAGE_Ranges),                        \
        FTEOPT_BTN(34151, 1, 13, L"Styles...", FTEOPT_PAGE_Ranges),                                                \
        FTEOPT_TOG(35345, 0, 14, L"Font range", FTEOPT_C "iFontRange", FTEOPT_PAGE_Ranges),                        \
        FTEOPT_TXT(36655, 1, 14, nullptr, FTEOPT_S "cFontRangeA", FTEOPT_PAGE_Ranges),                             \
        FTEOPT_BTN(34153, 1, 15, L"Fonts...", FTEOPT_PAGE_Ranges),                                                 \
        FTEOPT_TOG(35274, 0, 10, L"Width range", FTEOPT_C "iTextWidthRange", FTEOPT_PAGE_Ranges),                  \
        FTEOPT_TXT(36308, 1, 10, nullptr, FTEOPT_S "cTextWidthRangeA", FTEOPT_PAGE_Ranges),                        \
        FTEOPT_TOG(35275, 0, 11, L"Height range", FTEOPT_C "iTextHeightRange", FTEOPT_PAGE_Ranges),                \
        FTEOPT_TXT(36309, 1, 11, nullptr, FTEOPT_S "cTextHeightRangeA", FTEOPT_PAGE_Ranges),                       \
        FTEOPT_TOG(35308, 0, 12, L"Text string", FTEOPT_C "iTextString", FTEOPT_PAGE_Text),                        \
        FTEOPT_OPT(37120, 1, 12, nullptr, FTEOPT_C "iTextMatch", kOptTemplate, FTEOPT_PAGE_Text),                  \
        FTEOPT_TXT(36405, 1, 13, nullptr, FTEOPT_R "cTextA", FTEOPT_PAGE_Text),                                    \
        FTEOPT_BTN(34508, 0, 13, L"Strings...", FTEOPT_PAGE_Text),                                                 \
        FTEOPT_TOG(35309, 0, 14, L"Case", FTEOPT_C "iTextCase", FTEOPT_PAGE_Text),                                 \
        FTEOPT_OPT(37022, 1, 14, nullptr, FTEOPT_S "iTextCase", kOptCase, FTEOPT_PAGE_Text),                       \
        FTEOPT_TOG(35674, 0, 15, L"Flip upside-down text", FTEOPT_C "iFlipText", FTEOPT_PAGE_Text),                \
        FTEOPT_ANGLES(FTEOPT_PAGE_Text, 16),                                                                       \
        FTEOPT_OPT(37123, 0, 0, L"Placement:", FTEOPT_S "biTextPlaceCommand", kOptTextPlace, FTEOPT_PAGE_Drafting), \
        FTEOPT_OPT(37126, 0, 5, L"Origin:", FTEOPT_S "iTextOrigin", kOptTextOrigin, FTEOPT_PAGE_Drafting),         \
        FTEOPT_TOG(35675, 0, 6, L"Offset", FTEOPT_C "iTextOffset", FTEOPT_PAGE_Drafting),                          \
        FTEOPT_TXT(36780, 1, 6, L"X:", FTEOPT_S "dTextOffsetX", FTEOPT_PAGE_Drafting),                             \
        FTEOPT_TXT(36781, 1, 7, L"Y:", FTEOPT_S "dTextOffsetY", FTEOPT_PAGE_Drafting)

// Leaves rows 10 to 13 of the Cell page empty and leaves out the angles and the library. The cell
// lists put the angles into rows 11 to 13 themselves, while the any-element dialog already has
// them from the text block and must not repeat their ids. Toggle 35670 does occur in both blocks,
// on two pages but with the same field biScaleLock; the lock items next to it have their own ids,
// 40660 and 40661. The modification date is edited through the dialog settings, not through
// required.
#define FTEOPT_CELL(tabs)                                                                                          \
    FTEOPT_PAGE(tabs, FTEOPT_PAGE_Cell, L"Cell"),                                                                  \
        FTEOPT_TOG(35213, 0, 0, L"Cell name", FTEOPT_C "iCellName", FTEOPT_PAGE_Cell),                             \
        FTEOPT_TXT(36266, 1, 0, nullptr, FTEOPT_R "cCellNameA", FTEOPT_PAGE_Cell),                                 \
        FTEOPT_ICON(39944, 1, 1, L"Cell Selector", FTEOPT_PAGE_Cell),                                              \
        FTEOPT_TOG(35217, 0, 2, L"Cell type", FTEOPT_C "iCellType", FTEOPT_PAGE_Cell),                             \
        FTEOPT_OPT(37014, 1, 2, nullptr, FTEOPT_R "iGraphicCell", kOptCellType, FTEOPT_PAGE_Cell),                 \
        FTEOPT_TOG(35316, 0, 3, L"Modification date", FTEOPT_C "iCellLibraryDate", FTEOPT_PAGE_Cell),              \
        FTEOPT_TXT(36412, 1, 3, nullptr, FTEOPT_FTE "cells.cModifyDateA", FTEOPT_PAGE_Cell),                       \
        FTEOPT_TOG(35271, 0, 4, L"Levels as in library", FTEOPT_C "iCellLevelChecksum", FTEOPT_PAGE_Cell),         \
        FTEOPT_TOG(35335, 0, 5, L"X scale", FTEOPT_C "iCellXScale", FTEOPT_PAGE_Cell),                             \
        FTEOPT_TXT(36267, 1, 5, nullptr, FTEOPT_R "scale.x", FTEOPT_PAGE_Cell),                                    \
        FTEOPT_TOG(35336, 0, 6, L"Y scale", FTEOPT_C "iCellYScale", FTEOPT_PAGE_Cell),                             \
        FTEOPT_TXT(36268, 1, 6, nullptr, FTEOPT_R "scale.y", FTEOPT_PAGE_Cell),                                    \
        FTEOPT_TOG(35337, 0, 7, L"Z scale", FTEOPT_C "iCellZScale", FTEOPT_PAGE_Cell),                             \
        FTEOPT_TXT(36269, 1, 7, nullptr, FTEOPT_R "scale.z", FTEOPT_PAGE_Cell),                                    \
        FTEOPT_TOG(35670, 0, 8, L"Proportional", FTEOPT_C "biScaleLock", FTEOPT_PAGE_Cell),                        \
        FTEOPT_LOCK(40661, 1, 8, FTEOPT_PAGE_Cell),                                                                \
        FTEOPT_OPT(37116, 1, 9, L"Scale:", FTEOPT_R "iCellScaleMode", kOptCellScaleCheck, FTEOPT_PAGE_Cell),       \
        FTEOPT_TOG(35325, 0, 10, L"X scale range", FTEOPT_C "iCellXScaleRange", FTEOPT_PAGE_Ranges),               \
        FTEOPT_LABEL(51003, 1, 10, L"X:", FTEOPT_PAGE_Ranges),                                                     \
        FTEOPT_TXT(36609, 1, 10, nullptr, FTEOPT_S "cCellXScaleRangeA", FTEOPT_PAGE_Ranges),                       \
        FTEOPT_TOG(35326, 0, 11, L"Y scale range", FTEOPT_C "iCellYScaleRange", FTEOPT_PAGE_Ranges),               \
        FTEOPT_LABEL(51004, 1, 11, L"Y:", FTEOPT_PAGE_Ranges),                                                     \
        FTEOPT_TXT(36610, 1, 11, nullptr, FTEOPT_S "cCellYScaleRangeA", FTEOPT_PAGE_Ranges),                       \
        FTEOPT_TOG(35327, 0, 12, L"Z scale range", FTEOPT_C "iCellZScaleRange", FTEOPT_PAGE_Ranges),               \
        FTEOPT_LABEL(51005, 1, 12, L"Z:", FTEOPT_PAGE_Ranges),                                                     \
        FTEOPT_TXT(36611, 1, 12, nullptr, FTEOPT_S "cCellZScaleRangeA", FTEOPT_PAGE_Ranges),                       \
        FTEOPT_TOG(35341, 0, 14, L"Annotation scale", FTEOPT_C "iAnnotationScale", FTEOPT_PAGE_Cell),              \
        FTEOPT_OPT(37188, 1, 14, nullptr, FTEOPT_R "iAnnotationScaleLock", kOptOnOff, FTEOPT_PAGE_Cell),           \
        FTEOPT_TOG(35342, 0, 15, L"Annotation cell", FTEOPT_C "iAnnotationCell", FTEOPT_PAGE_Cell),                \
        FTEOPT_OPT(37190, 1, 15, nullptr, nullptr, kOptNoYes, FTEOPT_PAGE_Cell),                                   \
        FTEOPT_TOG(35329, 0, 16, L"Data fields", FTEOPT_C "iDataFields", FTEOPT_PAGE_Cell),                        \
        FTEOPT_LABEL(FTEEDF_ITEM_Label, 1, 16, L"<No Data Fields Defined>", FTEOPT_PAGE_Cell),                     \
        FTEOPT_BTN(34200, 0, 17, L"From library...", FTEOPT_PAGE_Cell),                                            \
        FTEOPT_BTN(34201, 1, 17, L"From element...", FTEOPT_PAGE_Cell),                                            \
        FTEOPT_BTN(39005, 0, 18, L"Requirements...", FTEOPT_PAGE_Cell),                                            \
        FTEOPT_OPT(37187, 0, 0, L"Placement:", FTEOPT_S "iCellKind", kOptCellKind, FTEOPT_PAGE_Drafting),          \
        FTEOPT_OPT(37015, 1, 8, L"Levels:", nullptr, kOptLevelMode, FTEOPT_PAGE_Drafting),                         \
        FTEOPT_OPT(37016, 0, 9, L"Choose:", FTEOPT_S "biChooseCellMode", kOptCellChoice, FTEOPT_PAGE_Drafting),    \
        FTEOPT_TOG(35318, 0, 10, L"Selector file", FTEOPT_S "biCellSelectorFile", FTEOPT_PAGE_Drafting),           \
        FTEOPT_TXT(36413, 1, 10, nullptr, FTEOPT_S "cCellSelectorFileA", FTEOPT_PAGE_Drafting),                    \
        FTEOPT_TOG(35673, 1, 12, L"Interactive placement", FTEOPT_C "iPlaceCellInteractive", FTEOPT_PAGE_Drafting),        \
        FTEOPT_OPT(37217, 0, 11, L"Interactive:", FTEOPT_S "biPlaceCellInteractive", kOptInteractive,              \
                   FTEOPT_PAGE_Drafting),                                                                          \
        FTEOPT_OPT(37191, 1, 11, L"Origin:", FTEOPT_S "iPlaceCellOrigin", kOptCellOrigin, FTEOPT_PAGE_Drafting),   \
        FTEOPT_OPT(37117, 0, 12, L"Scale:", FTEOPT_R "iDraftScaleMode", kOptCellScaleDraft, FTEOPT_PAGE_Drafting)

// Touches no page but its own, so it can be put into a list without regard to row numbers
// elsewhere. The fill type is bound to required.iFilled, while the colour combo box has no field
// and is served by code; each has its own toggle under checks.
#define FTEOPT_FILL(tabs)                                                                                          \
    FTEOPT_PAGE(tabs, FTEOPT_PAGE_Fill, L"Fill"),                                                                  \
        FTEOPT_TOG(35044, 0, 0, L"Fill type", FTEOPT_C "iFill", FTEOPT_PAGE_Fill),                                 \
        FTEOPT_CMB(38003, 1, 0, nullptr, FTEOPT_R "iFilled", FTEOPT_PAGE_Fill),                                    \
        FTEOPT_TOG(35045, 0, 1, L"Fill colour", FTEOPT_C "iFillColour", FTEOPT_PAGE_Fill),                         \
        FTEOPT_CMB(38011, 1, 1, nullptr, nullptr, FTEOPT_PAGE_Fill)

/* the element types a linear feature matches when shapes count as linear */
#define FTEOPT_LINEAR_TYPES(tabs)                                                                                  \
    FTEOPT_PAGE(tabs, FTEOPT_PAGE_Types, L"Element Types"),                                                        \
        FTEOPT_TOG(35017, 0, 0, L"Arc", FTEOPT_C "iElmTypes[16]", FTEOPT_PAGE_Types),                              \
        FTEOPT_TOG(35018, 0, 1, L"Line", FTEOPT_C "iElmTypes[3]", FTEOPT_PAGE_Types),                              \
        FTEOPT_TOG(35019, 0, 2, L"Line String", FTEOPT_C "iElmTypes[4]", FTEOPT_PAGE_Types),                       \
        FTEOPT_TOG(35020, 0, 3, L"Curve", FTEOPT_C "iElmTypes[11]", FTEOPT_PAGE_Types),                            \
        FTEOPT_TOG(35022, 0, 4, L"Complex Chain", FTEOPT_C "iElmTypes[12]", FTEOPT_PAGE_Types)

// One toggle covers each pair of values: biHatchSpacing stands for dHatchSpacing and
// dHatchSpacing2, and biHatchAngle for both angles. Pattern cell and scale have single fields. The
// four toggles in rows 6 to 9 name no field and rely on code. Row 10 is left free for the group
// box's frame and title: the box runs from y 170 to 230, and the symbology rows 11 to 13 begin at
// 28 + 11 * 14 = 182 and end at 210 + 12 = 222, inside it.
#define FTEOPT_HATCH(tabs)                                                                                         \
    FTEOPT_PAGE(tabs, FTEOPT_PAGE_Hatch, L"Hatch"),                                                                \
        FTEOPT_TOG(35652, 0, 0, L"Hatch Spacing", FTEOPT_C "biHatchSpacing", FTEOPT_PAGE_Hatch),                   \
        FTEOPT_TXT(36710, 1, 0, nullptr, FTEOPT_R "dHatchSpacing", FTEOPT_PAGE_Hatch),                             \
        FTEOPT_TXT(36711, 1, 1, nullptr, FTEOPT_R "dHatchSpacing2", FTEOPT_PAGE_Hatch),                            \
        FTEOPT_LOCK(40675, 0, 1, FTEOPT_PAGE_Hatch),                                                               \
        FTEOPT_TOG(35654, 0, 2, L"Hatch angle", FTEOPT_C "biHatchAngle", FTEOPT_PAGE_Hatch),                       \
        FTEOPT_TXT(36712, 1, 2, nullptr, FTEOPT_R "dHatchAngle", FTEOPT_PAGE_Hatch),                               \
        FTEOPT_TXT(36713, 1, 3, nullptr, FTEOPT_R "dHatchAngle2", FTEOPT_PAGE_Hatch),                              \
        FTEOPT_LOCK(40676, 0, 3, FTEOPT_PAGE_Hatch),                                                               \
        FTEOPT_TOG(35656, 0, 4, L"Pattern cell", FTEOPT_C "biPatternCell", FTEOPT_PAGE_Hatch),                     \
        FTEOPT_TXT(36714, 1, 4, nullptr, FTEOPT_R "cPatternCellA", FTEOPT_PAGE_Hatch),                             \
        FTEOPT_TOG(35657, 0, 5, L"Pattern scale", FTEOPT_C "biPatternScale", FTEOPT_PAGE_Hatch),                   \
        FTEOPT_TXT(36715, 1, 5, nullptr, FTEOPT_R "dPatternScale", FTEOPT_PAGE_Hatch),                             \
        FTEOPT_TOG(35661, 0, 6, L"True scale", nullptr, FTEOPT_PAGE_Hatch),            \
        FTEOPT_OPT(37215, 1, 6, nullptr, nullptr, kOptOnOff, FTEOPT_PAGE_Hatch),                                   \
        FTEOPT_TOG(35650, 0, 7, L"Associative", nullptr, FTEOPT_PAGE_Hatch),                             \
        FTEOPT_TOG(35651, 0, 8, L"Region boundary", nullptr, FTEOPT_PAGE_Hatch),                      \
        FTEOPT_TOG(35660, 0, 9, L"Snappable", nullptr, FTEOPT_PAGE_Hatch),                       \
        {RTYPE_GroupBox, 40355, {6, 170, 388, 60}, L"Pattern symbology", nullptr, 0, 0, 0, nullptr,               \
         FTEOPT_PAGE_Hatch},                                                                                       \
        FTEOPT_TOG(35010, 0, 11, L"Colour", FTEOPT_C "biHatchColour", FTEOPT_PAGE_Hatch),                          \
        FTEOPT_CMB(38008, 1, 11, nullptr, nullptr, FTEOPT_PAGE_Hatch),                                             \
        FTEOPT_TOG(35012, 0, 12, L"Style", FTEOPT_C "biHatchStyle", FTEOPT_PAGE_Hatch),                            \
        FTEOPT_CMB(38010, 1, 12, nullptr, nullptr, FTEOPT_PAGE_Hatch),                                             \
        FTEOPT_TOG(35011, 0, 13, L"Weight", FTEOPT_C "biHatchWeight", FTEOPT_PAGE_Hatch),                          \
        FTEOPT_CMB(38009, 1, 13, nullptr, nullptr, FTEOPT_PAGE_Hatch)

/* the dimension items that also belong to notes */
#define FTEOPT_DIM(tabs)                                                                                           \
    FTEOPT_PAGE(tabs, FTEOPT_PAGE_Dimension, L"Dimension"),                                                        \
        FTEOPT_PAGE(tabs, FTEOPT_PAGE_Terminators, L"Terminators"),                                                \
        FTEOPT_PAGE(tabs, FTEOPT_PAGE_DimText, L"Dimension Text"),                                                 \
        FTEOPT_TOG(35119, 0, 0, L"Dimension style", FTEOPT_C "iDimStyle", FTEOPT_PAGE_Dimension),                  \
        FTEOPT_CMB(38013, 1, 0, nullptr, nullptr, FTEOPT_PAGE_Dimension),                                          \
        FTEOPT_TOG(35346, 0, 1, L"Alternative styles", FTEOPT_C "iDimStyleRange", FTEOPT_PAGE_Dimension),          \
        FTEOPT_TXT(36656, 1, 1, nullptr, FTEOPT_S "cDimStyleRangeA", FTEOPT_PAGE_Dimension),                       \
        FTEOPT_BTN(34152, 1, 2, L"Styles...", FTEOPT_PAGE_Dimension),                                              \
        FTEOPT_TOG(35245, 0, 3, L"Stack offset", FTEOPT_C "iDimStackOffset", FTEOPT_PAGE_Dimension),               \
        FTEOPT_TXT(36283, 1, 3, nullptr, FTEOPT_R "dDimStackOffset", FTEOPT_PAGE_Dimension),                       \
        FTEOPT_TOG(35227, 0, 4, L"Extension lines", FTEOPT_C "iDimExtensionLines", FTEOPT_PAGE_Dimension),         \
        FTEOPT_OPT(37180, 1, 4, nullptr, FTEOPT_R "bDimExtensionLines", kOptOnOff, FTEOPT_PAGE_Dimension),         \
        FTEOPT_TOG(35222, 0, 5, L"Extension colour", FTEOPT_C "iDimExtColour", FTEOPT_PAGE_Dimension),             \
        FTEOPT_CMB(38019, 1, 5, nullptr, nullptr, FTEOPT_PAGE_Dimension),                                          \
        FTEOPT_TOG(35224, 0, 6, L"Extension weight", FTEOPT_C "iDimExtWeight", FTEOPT_PAGE_Dimension),             \
        FTEOPT_CMB(38020, 1, 6, nullptr, nullptr, FTEOPT_PAGE_Dimension),                                          \
        FTEOPT_TOG(35223, 0, 7, L"Extension style", FTEOPT_C "iDimExtStyle", FTEOPT_PAGE_Dimension),               \
        FTEOPT_CMB(38021, 1, 7, nullptr, nullptr, FTEOPT_PAGE_Dimension),                                          \
        FTEOPT_TOG(35246, 0, 8, L"Extension offset", FTEOPT_C "iDimExtOffset", FTEOPT_PAGE_Dimension),             \
        FTEOPT_TXT(36284, 1, 8, nullptr, FTEOPT_R "dDimExtensionOffset", FTEOPT_PAGE_Dimension),                   \
        FTEOPT_TOG(35247, 0, 9, L"Extension extension", FTEOPT_C "iDimExtExtension", FTEOPT_PAGE_Dimension),      \
        FTEOPT_TXT(36285, 1, 9, nullptr, FTEOPT_R "dDimExtensionExtend", FTEOPT_PAGE_Dimension),                   \
        FTEOPT_TOG(35319, 0, 10, L"Text location", FTEOPT_C "iDimTextLocation", FTEOPT_PAGE_Dimension),            \
        FTEOPT_OPT(37112, 1, 10, nullptr, FTEOPT_R "iDimTextLocation", kOptOnOff, FTEOPT_PAGE_Dimension),          \
        FTEOPT_TOG(35530, 0, 11, L"Annotation scale", FTEOPT_C "iDimAnnotationScale", FTEOPT_PAGE_Dimension),      \
        FTEOPT_OPT(37193, 1, 11, nullptr, FTEOPT_R "bDimAnnotationScale", kOptOnOff, FTEOPT_PAGE_Dimension),       \
        FTEOPT_TXT(36685, 1, 12, nullptr, FTEOPT_R "dDimAnnotationScale", FTEOPT_PAGE_Dimension),                  \
        FTEOPT_TOG(35248, 0, 0, L"Orientation", FTEOPT_C "iDimTerminatorFit", FTEOPT_PAGE_Terminators),            \
        FTEOPT_OPT(37027, 1, 0, nullptr, FTEOPT_R "iDimTerminatorOrientation", kOptTermType,                       \
                   FTEOPT_PAGE_Terminators),                                                                       \
        FTEOPT_TOG(35249, 0, 1, L"Arrow head", FTEOPT_C "iDimArrowHead", FTEOPT_PAGE_Terminators),                 \
        FTEOPT_OPT(37028, 1, 1, nullptr, FTEOPT_R "iDimArrowhead", kOptTermType, FTEOPT_PAGE_Terminators),         \
        FTEOPT_TOG(35250, 0, 2, L"Width", FTEOPT_C "iDimTermWidth", FTEOPT_PAGE_Terminators),                      \
        FTEOPT_TXT(36289, 1, 2, nullptr, FTEOPT_R "dDimTerminatorWidth", FTEOPT_PAGE_Terminators),                 \
        FTEOPT_TOG(35251, 0, 3, L"Height", FTEOPT_C "iDimTermHeight", FTEOPT_PAGE_Terminators),                    \
        FTEOPT_TXT(36290, 1, 3, nullptr, FTEOPT_R "dDimTerminatorHeight", FTEOPT_PAGE_Terminators),                \
        FTEOPT_TOG(35252, 0, 4, L"Minimum leader", FTEOPT_C "iDimMinLeader", FTEOPT_PAGE_Terminators),             \
        FTEOPT_TXT(36291, 1, 4, nullptr, FTEOPT_R "dDimTerminatorMinLeader", FTEOPT_PAGE_Terminators),             \
        FTEOPT_TOG(35230, 0, 5, L"Colour", FTEOPT_C "iDimTermColour", FTEOPT_PAGE_Terminators),                    \
        FTEOPT_CMB(38022, 1, 5, nullptr, nullptr, FTEOPT_PAGE_Terminators),                                        \
        FTEOPT_TOG(35233, 0, 6, L"Weight", FTEOPT_C "iDimTermWeight", FTEOPT_PAGE_Terminators),                    \
        FTEOPT_CMB(38023, 1, 6, nullptr, nullptr, FTEOPT_PAGE_Terminators),                                        \
        FTEOPT_TOG(35232, 0, 7, L"Style", FTEOPT_C "iDimTermStyle", FTEOPT_PAGE_Terminators),                      \
        FTEOPT_CMB(38024, 1, 7, nullptr, nullptr, FTEOPT_PAGE_Terminators),                                        \
        FTEOPT_TOG(35390, 0, 8, L"Uniform cell scaling", FTEOPT_R "bDimSymbolUniformScale",                        \
                   FTEOPT_PAGE_Terminators),                                                                       \
        FTEOPT_DIM_TERMINATOR(35385, 37181, 36670, 36671, 36672, iDimSymArrow, dimArrowSymbol, L"Arrow head symbol", 9),         \
        FTEOPT_DIM_TERMINATOR(35386, 37182, 36673, 36674, 36675, iDimSymStroke, dimStrokeSymbol, L"Stroke symbol", 11),           \
        FTEOPT_DIM_TERMINATOR(35387, 37183, 36676, 36677, 36678, iDimSymOrigin, dimOriginSymbol, L"Origin symbol", 13),           \
        FTEOPT_DIM_TERMINATOR(35388, 37184, 36679, 36680, 36681, iDimSymDot, dimDotSymbol, L"Dot symbol", 15),                 \
        FTEOPT_DIM_TERMINATOR(35389, 37185, 36682, 36683, 36684, iDimSymNote, dimNoteSymbol, L"Note symbol", 17),               \
        FTEOPT_TOG(35253, 0, 0, L"Orientation", FTEOPT_C "iDimTextOrient", FTEOPT_PAGE_DimText),                   \
        FTEOPT_OPT(37031, 1, 0, nullptr, FTEOPT_R "iDimTextOrientation", kOptOnOff, FTEOPT_PAGE_DimText),          \
        FTEOPT_TOG(35254, 0, 1, L"Justification", FTEOPT_C "iDimJustification", FTEOPT_PAGE_DimText),             \
        FTEOPT_OPT(37032, 1, 1, nullptr, FTEOPT_R "iDimTextJustification", kOptOnOff, FTEOPT_PAGE_DimText),        \
        FTEOPT_TOG(35255, 0, 2, L"Frame", FTEOPT_C "iDimTextFrame", FTEOPT_PAGE_DimText),                          \
        FTEOPT_OPT(37033, 1, 2, nullptr, FTEOPT_R "iDimTextFrame", kOptFrame, FTEOPT_PAGE_DimText),                \
        FTEOPT_TOG(35228, 0, 3, L"Note frame", FTEOPT_C "iDimNotesFrame", FTEOPT_PAGE_DimText),                    \
        FTEOPT_OPT(37024, 1, 3, nullptr, FTEOPT_R "iDimNotesFrame", kOptFrame, FTEOPT_PAGE_DimText),               \
        FTEOPT_TOG(35302, 0, 4, L"Left margin", FTEOPT_C "iDimLeftMargin", FTEOPT_PAGE_DimText),              \
        FTEOPT_TXT(36381, 1, 4, nullptr, FTEOPT_R "dDimTextMargin", FTEOPT_PAGE_DimText),                          \
        FTEOPT_TOG(35303, 0, 5, L"Lower margin", FTEOPT_C "iDimLowerMargin", FTEOPT_PAGE_DimText),                 \
        FTEOPT_TXT(36382, 1, 5, nullptr, FTEOPT_R "dDimTextVerticalMargin", FTEOPT_PAGE_DimText),                  \
        FTEOPT_TOG(35236, 0, 6, L"Text font", FTEOPT_C "iDimTextFont", FTEOPT_PAGE_DimText),                       \
        FTEOPT_CMB(38017, 1, 6, nullptr, nullptr, FTEOPT_PAGE_DimText),                                            \
        FTEOPT_TOG(35234, 0, 7, L"Text colour", FTEOPT_C "iDimTextColour", FTEOPT_PAGE_DimText),                   \
        FTEOPT_CMB(38025, 1, 7, nullptr, nullptr, FTEOPT_PAGE_DimText),                                            \
        FTEOPT_TOG(35235, 0, 8, L"Text weight", FTEOPT_C "iDimTextWeight", FTEOPT_PAGE_DimText),                   \
        FTEOPT_CMB(38026, 1, 8, nullptr, nullptr, FTEOPT_PAGE_DimText),                                            \
        FTEOPT_TOG(35238, 0, 9, L"Text height", FTEOPT_C "iDimTextHeight", FTEOPT_PAGE_DimText),                   \
        FTEOPT_TXT(36296, 1, 9, nullptr, FTEOPT_FTE "dim.text.dHeightUORs", FTEOPT_PAGE_DimText),                  \
        FTEOPT_TOG(35239, 0, 10, L"Text width", FTEOPT_C "iDimTextWidth", FTEOPT_PAGE_DimText),                    \
        FTEOPT_TXT(36297, 1, 10, nullptr, FTEOPT_FTE "dim.text.dWidthUORs", FTEOPT_PAGE_DimText),                  \
        FTEOPT_TOG(35013, 0, 11, L"Level", FTEOPT_C "iLevel", FTEOPT_PAGE_DimText),                                \
        FTEOPT_CMB(38007, 1, 11, nullptr, nullptr, FTEOPT_PAGE_DimText)

// Builds the items of one dimension symbol in two rows, which is why FTEOPT_DIM calls it with rows
// 9, 11, 13, 15 and 17. The # operator turns the bare names into strings: check iDimSymArrow gives
// "symbologyDialog.checks.iDimSymArrow", and symbol dimArrowSymbol gives
// "symbologyDialog.required.dimArrowSymbol.iType". Character and cell name take the same place, so
// they are meant to be shown one at a time. Being defined after FTEOPT_DIM does no harm, because
// macros are expanded where the item lists use them.
#define FTEOPT_DIM_TERMINATOR(toggle, type, character, font, cell, check, symbol, label, row)                             \
    FTEOPT_TOG(toggle, 0, row, label, FTEOPT_C #check, FTEOPT_PAGE_Terminators),                        \
        FTEOPT_OPT(type, 1, row, nullptr, FTEOPT_R #symbol ".iType", kOptTermType, FTEOPT_PAGE_Terminators),       \
        FTEOPT_TXT(character, 0, (row) + 1, L"Character:", FTEOPT_R #symbol ".cChar", FTEOPT_PAGE_Terminators),   \
        FTEOPT_TXT(font, 1, (row) + 1, L"Font:", FTEOPT_R #symbol ".iFont", FTEOPT_PAGE_Terminators),              \
        FTEOPT_TXT(cell, 0, (row) + 1, L"Cell:", FTEOPT_R #symbol ".cCellNameA", FTEOPT_PAGE_Terminators)

/* the text range items of dimensions; notes have them on their text page */
#define FTEOPT_DIM_TEXT_RANGES                                                                                     \
    FTEOPT_TOG(35109, 0, 12, L"Text style", FTEOPT_C "iTextStyle", FTEOPT_PAGE_DimText),                           \
        FTEOPT_CMB(38012, 1, 12, nullptr, nullptr, FTEOPT_PAGE_DimText),                                           \
        FTEOPT_TOG(35344, 0, 12, L"Style range", FTEOPT_C "iTextStyleRange", FTEOPT_PAGE_Ranges),                  \
        FTEOPT_TXT(36654, 1, 12, nullptr, FTEOPT_S "cTextStyleRangeA", FTEOPT_PAGE_Ranges),                        \
        FTEOPT_BTN(34151, 1, 13, L"Styles...", FTEOPT_PAGE_Ranges),                                                \
        FTEOPT_TOG(35014, 0, 13, L"Font", FTEOPT_C "iTextFont", FTEOPT_PAGE_DimText),                              \
        FTEOPT_TOG(35345, 0, 14, L"Font range", FTEOPT_C "iFontRange", FTEOPT_PAGE_Ranges),                        \
        FTEOPT_TXT(36655, 1, 14, nullptr, FTEOPT_S "cFontRangeA", FTEOPT_PAGE_Ranges),                             \
        FTEOPT_TOG(35274, 0, 10, L"Width range", FTEOPT_C "iTextWidthRange", FTEOPT_PAGE_Ranges),                  \
        FTEOPT_TXT(36308, 1, 10, nullptr, FTEOPT_S "cTextWidthRangeA", FTEOPT_PAGE_Ranges),                        \
        FTEOPT_TOG(35275, 0, 11, L"Height range", FTEOPT_C "iTextHeightRange", FTEOPT_PAGE_Ranges),                \
        FTEOPT_TXT(36309, 1, 11, nullptr, FTEOPT_S "cTextHeightRangeA", FTEOPT_PAGE_Ranges),                       \
        FTEOPT_TOG(35670, 0, 14, L"Proportional", FTEOPT_C "biScaleLock", FTEOPT_PAGE_DimText),                    \
        FTEOPT_LOCK(40660, 1, 14, FTEOPT_PAGE_DimText)

// Start of the field that remembers the tab page last used. The literals merge, so FTEOPT_LAST
// "CellTabPage" reads "gSettings.dialog.fte.iLastCellTabPage", and FTEOPT_BASE makes it the access
// string of the tab list. Each new suffix needs a member of that name in the settings.
#define FTEOPT_LAST FTEOPT_FTE "iLast"
// The number given to each FTEOPT_BASE is the tab list's id and must be repeated in the blocks
// after it, or their pages would belong to another list. The ids run from 42300 to 42310 and the
// general page adds 20, here 42320, so the two ranges stay apart. The angles go into the free rows
// 11 to 13 of the Cell page, and the library follows the block's last row, 18.
const DialogItemRsc kOptCellItems[] = {FTEOPT_BASE(42300, FTEOPT_LAST "CellTabPage"), FTEOPT_CELL(42300),
                                       FTEOPT_ANGLES(FTEOPT_PAGE_Cell, 11), FTEOPT_LIBRARY(FTEOPT_PAGE_Cell, 19),
                                       FTEOPT_KEYIN(13), FTEOPT_COMMON(42300)};
// Needs no separate angles, as the text block brings them. Items for the Ranges and Drafting pages
// stand before FTEOPT_COMMON, which defines those pages; items refer to a page by id, not by their
// place in the list.
const DialogItemRsc kOptTextItems[] = {FTEOPT_BASE(42304, FTEOPT_LAST "TextTabPage"), FTEOPT_TEXT(42304),
                                       FTEOPT_KEYIN(13), FTEOPT_COMMON(42304)};
// Has no page of its own: just the general page, the four common ones and the place command.
const DialogItemRsc kOptLinearItems[] = {FTEOPT_BASE(42301, FTEOPT_LAST "LinearTabPage"), FTEOPT_KEYIN(13),
                                         FTEOPT_COMMON(42301)};
// Remembers its page in the same field as the plain linear dialog, iLastLinearTabPage, although it
// has two pages more; a remembered page may thus be one the other dialog lacks. The Element Types
// toggles index iElmTypes by MicroStation element type: 3 line, 4 line string, 11 curve, 12
// complex chain, 16 arc.
const DialogItemRsc kOptLinearShapesItems[] = {FTEOPT_BASE(42302, FTEOPT_LAST "LinearTabPage"),
                                               FTEOPT_LINEAR_TYPES(42302), FTEOPT_FILL(42302), FTEOPT_KEYIN(13),
                                               FTEOPT_COMMON(42302)};
// The linear dialog's content plus the Fill page, with a last-page field of its own.
const DialogItemRsc kOptShapeItems[] = {FTEOPT_BASE(42303, FTEOPT_LAST "ShapeTabPage"), FTEOPT_FILL(42303),
                                        FTEOPT_KEYIN(13), FTEOPT_COMMON(42303)};
// The one dialog without a place command item, and the one that passes nullptr for the last page,
// so its tab list is tied to no remembered value.
const DialogItemRsc kOptCommandItems[] = {FTEOPT_BASE(42305, nullptr), FTEOPT_COMMON(42305)};
// Joins the text and dimension blocks. FTEOPT_DIM_TEXT_RANGES must stay out: its ids, such as
// 35109, 35344 and 35670, are already there from the text block, and a second copy would make them
// ambiguous.
const DialogItemRsc kOptNoteItems[] = {FTEOPT_BASE(42306, FTEOPT_LAST "LeaderTabPage"), FTEOPT_TEXT(42306),
                                       FTEOPT_DIM(42306), FTEOPT_KEYIN(13), FTEOPT_COMMON(42306)};
// The same blocks as the plain linear dialog; its own tab list id and last-page field keep the two
// apart.
const DialogItemRsc kOpt3DItems[] = {FTEOPT_BASE(42307, FTEOPT_LAST "SolidTabPage"), FTEOPT_KEYIN(13),
                                     FTEOPT_COMMON(42307)};
// Here the text range items are added explicitly, since there is no text block to supply them.
// They fill rows 12 to 14 of the Dimension Text page, after the level in row 11, and rows 10 to 14
// of the Ranges page.
const DialogItemRsc kOptDimensionItems[] = {FTEOPT_BASE(42308, FTEOPT_LAST "DimTabPage"), FTEOPT_DIM(42308),
                                            FTEOPT_DIM_TEXT_RANGES, FTEOPT_KEYIN(13), FTEOPT_COMMON(42308)};
// Puts the cell library on the Hatch page at row 14, directly after the last symbology row, 13,
// because the pattern cell is named on that page and there is no Cell page to hold it.
const DialogItemRsc kOptHatchItems[] = {FTEOPT_BASE(42309, FTEOPT_LAST "HatchTabPage"), FTEOPT_FILL(42309),
                                        FTEOPT_HATCH(42309), FTEOPT_LIBRARY(FTEOPT_PAGE_Hatch, 14), FTEOPT_KEYIN(13),
                                        FTEOPT_COMMON(42309)};
/* any element: the text, cell, fill and hatch pages together */
const DialogItemRsc kOptAnyItems[] = {FTEOPT_BASE(42310, FTEOPT_LAST "AllTypesTabPage"),
                                      FTEOPT_TEXT(42310),
                                      FTEOPT_CELL(42310),
                                      FTEOPT_LIBRARY(FTEOPT_PAGE_Cell, 19),
                                      FTEOPT_FILL(42310),
                                      FTEOPT_HATCH(42310),
                                      FTEOPT_KEYIN(13),
                                      FTEOPT_COMMON(42310)};

/* The change-criteria dialog's pages for each feature type: the same items on its own
   tab list. */
#define FTEOPT_CRITERIA CHANGECRITERIA_ITEM_TabPages
// These lists start without FTEOPT_BASE: the tab list belongs to the change-criteria dialog, and
// passing its id makes the pages attach there. The place command is missing as well, since it has
// no part in criteria. Item ids and access strings stay those of the option dialogs, so both kinds
// of dialog edit the same symbologyDialog fields and a change to a block affects both.
const DialogItemRsc kOptCriteriaCellItems[] = {FTEOPT_CELL(FTEOPT_CRITERIA), FTEOPT_ANGLES(FTEOPT_PAGE_Cell, 11),
                                               FTEOPT_LIBRARY(FTEOPT_PAGE_Cell, 19), FTEOPT_COMMON(FTEOPT_CRITERIA)};
// Includes the fill items that the plain linear option dialog lacks, but not the Element Types
// page.
const DialogItemRsc kOptCriteriaLinearItems[] = {FTEOPT_FILL(FTEOPT_CRITERIA), FTEOPT_COMMON(FTEOPT_CRITERIA)};
// The text block needs the common one here too, for the same reason as in the dialogs: part of its
// items lie on the Ranges and Drafting pages.
const DialogItemRsc kOptCriteriaTextItems[] = {FTEOPT_TEXT(FTEOPT_CRITERIA), FTEOPT_COMMON(FTEOPT_CRITERIA)};
// Keep the choice of blocks equal to the dimension dialog: the range items are needed because no
// text block is present.
const DialogItemRsc kOptCriteriaDimensionItems[] = {FTEOPT_DIM(FTEOPT_CRITERIA), FTEOPT_DIM_TEXT_RANGES,
                                                    FTEOPT_COMMON(FTEOPT_CRITERIA)};
// As in the note dialog, the text block takes the place of FTEOPT_DIM_TEXT_RANGES; adding that too
// would repeat ids.
const DialogItemRsc kOptCriteriaNoteItems[] = {FTEOPT_TEXT(FTEOPT_CRITERIA), FTEOPT_DIM(FTEOPT_CRITERIA),
                                               FTEOPT_COMMON(FTEOPT_CRITERIA)};
// Just the four common pages, as there are no items specific to this type.
const DialogItemRsc kOptCriteria3DItems[] = {FTEOPT_COMMON(FTEOPT_CRITERIA)};
// The library again goes to the Hatch page at row 14, so that its place matches the hatch option
// dialog.
const DialogItemRsc kOptCriteriaHatchItems[] = {FTEOPT_FILL(FTEOPT_CRITERIA), FTEOPT_HATCH(FTEOPT_CRITERIA),
                                                FTEOPT_LIBRARY(FTEOPT_PAGE_Hatch, 14), FTEOPT_COMMON(FTEOPT_CRITERIA)};
// Wraps an item array as a list resource, which has no id, title or size of its own; the id comes
// from the entry table at the end. The count is worked out by the compiler from the array, so
// items added to a block are counted without further edits. The argument must be the array itself:
// with a pointer, sizeof would give a wrong number.
#define FTEOPT_LIST(name, items) const DialogItemListRsc name = {items, int(sizeof items / sizeof items[0])}
FTEOPT_LIST(kOptCriteriaCell, kOptCriteriaCellItems);
FTEOPT_LIST(kOptCriteriaLinear, kOptCriteriaLinearItems);
FTEOPT_LIST(kOptCriteriaText, kOptCriteriaTextItems);
FTEOPT_LIST(kOptCriteriaDimension, kOptCriteriaDimensionItems);
FTEOPT_LIST(kOptCriteriaNote, kOptCriteriaNoteItems);
FTEOPT_LIST(kOptCriteria3D, kOptCriteria3DItems);
FTEOPT_LIST(kOptCriteriaHatch, kOptCriteriaHatchItems);


// Gives each option dialog the same 400 by 360 frame, which the positions in FTEOPT_BASE are made
// for: the tab list ends at 6 + 388 = 394 across, and the hint ends at 308 + 48 = 356 down.
// Anything added below the hint needs a larger frame here. The item count is derived from the
// array, as in FTEOPT_LIST.
#define FTEOPT_DIALOG(name, id, title, items) \
    const DialogBoxRsc name = {(id), title, 0, 0, {0, 0, 400, 360}, items, int(sizeof items / sizeof items[0])}
// The id given here appears again in the entry table at the end of the file; both must name the
// same constant, or the dialog would be registered under a different id from the one it carries.
FTEOPT_DIALOG(kOptCell, FTEDIALOG_OPTS_Cell, L"Cell Options", kOptCellItems);
FTEOPT_DIALOG(kOptText, FTEDIALOG_OPTS_Text, L"Text Options", kOptTextItems);
// Shares its title with the linear-with-shapes dialog below. A user sees the same caption, so code
// has to tell the two apart by id.
FTEOPT_DIALOG(kOptLinear, FTEDIALOG_OPTS_Linear, L"Linear Options", kOptLinearItems);
FTEOPT_DIALOG(kOptShape, FTEDIALOG_OPTS_Shape, L"Shape Options", kOptShapeItems);
FTEOPT_DIALOG(kOptNote, FTEDIALOG_OPTS_Note, L"Note Options", kOptNoteItems);
FTEOPT_DIALOG(kOpt3D, FTEDIALOG_OPTS_3DObject, L"3D Object Options", kOpt3DItems);
// The linear dialog for features that also take shapes, hence the same title but another id and
// item list.
FTEOPT_DIALOG(kOptLinearShapes, FTEDIALOG_OPTS_LinearShapes, L"Linear Options", kOptLinearShapesItems);
FTEOPT_DIALOG(kOptCommand, FTEDIALOG_OPTS_Command, L"Command Options", kOptCommandItems);
FTEOPT_DIALOG(kOptHatch, FTEDIALOG_OPTS_Hatch, L"Hatch Options", kOptHatchItems);
// The widest combination of blocks; a row or id clash between the text, cell, fill and hatch
// blocks shows up here first.
FTEOPT_DIALOG(kOptAny, FTEDIALOG_OPTS_AnyElement, L"Any Element Options", kOptAnyItems);
FTEOPT_DIALOG(kOptDimension, FTEDIALOG_OPTS_Dimension, L"Dimension Options", kOptDimensionItems);

// The text item has neither hook nor access string, so the code that opens the dialog has to put
// the component description into it. The OK button works through the standard action
// ACTIONBUTTON_OK instead of a hook. There is no Cancel, because the dialog shows information and
// edits no bound field.
const DialogItemRsc kOptStyleComponentsItems[] = {
    {RTYPE_MLText, 40431, {6, 6, 288, 120}, nullptr, nullptr, 0, 0, 0, nullptr, 0},
    {RTYPE_PushButton, ITEMID_OK, {120, 132, 60, 14}, L"OK", nullptr, 0, 0, ACTIONBUTTON_OK, nullptr, 0},
};
// Written out instead of using FTEOPT_DIALOG, whose frame is fixed at 400 by 360. This one is 300
// by 152, which leaves 6 units around the text (6 + 288 = 294) and below the button (132 + 14 =
// 146).
const DialogBoxRsc kOptStyleComponents = {FTEOPTIONS_DIALOG_StyleComponents, L"Components of Text Style", 0, 0,
                                          {0, 0, 300, 152}, kOptStyleComponentsItems,
                                          int(sizeof kOptStyleComponentsItems / sizeof kOptStyleComponentsItems[0])};


#undef FTEOPT_ANGLES
#undef FTEOPT_BASE
#undef FTEOPT_BTN
#undef FTEOPT_C
#undef FTEOPT_CELL
#undef FTEOPT_CMB
#undef FTEOPT_COMMON
#undef FTEOPT_CRITERIA
#undef FTEOPT_DIALOG
#undef FTEOPT_DIM
#undef FTEOPT_DIM_TERMINATOR
#undef FTEOPT_DIM_TEXT_RANGES
#undef FTEOPT_FILL
#undef FTEOPT_FTE
#undef FTEOPT_HATCH
#undef FTEOPT_HOOK
#undef FTEOPT_ICON
#undef FTEOPT_ITEM
#undef FTEOPT_KEYIN
#undef FTEOPT_LABEL
#undef FTEOPT_LAST
#undef FTEOPT_LIBRARY
#undef FTEOPT_LINEAR_TYPES
#undef FTEOPT_LIST
#undef FTEOPT_LOCK
#undef FTEOPT_OPT
#undef FTEOPT_PAGE
#undef FTEOPT_PAGE_Cell
#undef FTEOPT_PAGE_DimText
#undef FTEOPT_PAGE_Dimension
#undef FTEOPT_PAGE_Drafting
#undef FTEOPT_PAGE_Fill
#undef FTEOPT_PAGE_Hatch
#undef FTEOPT_PAGE_Properties
#undef FTEOPT_PAGE_Ranges
#undef FTEOPT_PAGE_Tags
#undef FTEOPT_PAGE_Terminators
#undef FTEOPT_PAGE_Text
#undef FTEOPT_PAGE_Types
#undef FTEOPT_R
#undef FTEOPT_S
#undef FTEOPT_SPIN
#undef FTEOPT_TEXT
#undef FTEOPT_TOG
#undef FTEOPT_TXT

} // namespace

// The way out of this file for all the resources above: they lie in an unnamed namespace, so other
// code reaches them through this table by type and id. A new dialog or list stays unreachable
// until it has a row here. Type, pointer and size in a row must agree, with DialogBoxRsc for
// RTYPE_DialogBox and DialogItemListRsc for RTYPE_DItemList. The size is that of the record alone;
// the items it points to are not counted. A const at namespace scope is local to its file unless
// declared extern first.
const MdlResourceEntry fteOptionResources_entries[] = {
    {RTYPE_DialogBox, FTEDIALOG_OPTS_Cell, &kOptCell, sizeof(DialogBoxRsc)},
    {RTYPE_DialogBox, FTEDIALOG_OPTS_Text, &kOptText, sizeof(DialogBoxRsc)},
    {RTYPE_DialogBox, FTEDIALOG_OPTS_Linear, &kOptLinear, sizeof(DialogBoxRsc)},
    {RTYPE_DialogBox, FTEDIALOG_OPTS_Shape, &kOptShape, sizeof(DialogBoxRsc)},
    {RTYPE_DialogBox, FTEDIALOG_OPTS_Note, &kOptNote, sizeof(DialogBoxRsc)},
    {RTYPE_DialogBox, FTEDIALOG_OPTS_3DObject, &kOpt3D, sizeof(DialogBoxRsc)},
    {RTYPE_DialogBox, FTEDIALOG_OPTS_LinearShapes, &kOptLinearShapes, sizeof(DialogBoxRsc)},
    {RTYPE_DialogBox, FTEDIALOG_OPTS_Command, &kOptCommand, sizeof(DialogBoxRsc)},
    {RTYPE_DialogBox, FTEDIALOG_OPTS_Hatch, &kOptHatch, sizeof(DialogBoxRsc)},
    {RTYPE_DialogBox, FTEDIALOG_OPTS_AnyElement, &kOptAny, sizeof(DialogBoxRsc)},
    {RTYPE_DialogBox, FTEDIALOG_OPTS_Dimension, &kOptDimension, sizeof(DialogBoxRsc)},
    {RTYPE_DialogBox, FTEOPTIONS_DIALOG_StyleComponents, &kOptStyleComponents, sizeof(DialogBoxRsc)},
    {RTYPE_DItemList, FTEOPTIONS_CRITERIA_Cell, &kOptCriteriaCell, sizeof(DialogItemListRsc)},
    {RTYPE_DItemList, FTEOPTIONS_CRITERIA_Linear, &kOptCriteriaLinear, sizeof(DialogItemListRsc)},
    {RTYPE_DItemList, FTEOPTIONS_CRITERIA_Text, &kOptCriteriaText, sizeof(DialogItemListRsc)},
    {RTYPE_DItemList, FTEOPTIONS_CRITERIA_Dimension, &kOptCriteriaDimension, sizeof(DialogItemListRsc)},
    {RTYPE_DItemList, FTEOPTIONS_CRITERIA_Note, &kOptCriteriaNote, sizeof(DialogItemListRsc)},
    {RTYPE_DItemList, FTEOPTIONS_CRITERIA_3DObject, &kOptCriteria3D, sizeof(DialogItemListRsc)},
    {RTYPE_DItemList, FTEOPTIONS_CRITERIA_Hatch, &kOptCriteriaHatch, sizeof(DialogItemListRsc)},
};
// Derived from the table, so added rows are counted by themselves; at present it is 12 dialogs + 7
// criteria lists = 19. It must follow the table in the same file, because sizeof needs the
// complete array.
const int fteOptionResources_entryCount = int(sizeof fteOptionResources_entries / sizeof fteOptionResources_entries[0]);
