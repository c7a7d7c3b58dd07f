/* Feature records: table roots, settings copies, flags, type names and the published
   working copy. */
#include "featureRecord.h"
#include "featureForest.h"
#include <cstring>
#include "mdlCnv.h"
#include "mdlHeap.h"
#include "qxData.h"
#include "qxTChar.h"

// Builds and edits feature records in memory and describes their layout for publication. A feature
// nests its settings in dialog, so the two copy routines move just that part between a feature and
// a settings record such as this working copy. The flag setters all end in featureFunc_setFlag or
// featureFunc_clearFlag, which report a change of the group bit through feature_noteForestChanged,
// as creating a table root does. The field-list macros at the end expand into one record
// description for each nested type and for the settings record that holds them.
QXLIB_SYMBOLOGYDIALOG symbologyDialog;

/*----------------------------------------------------------------------------------
  Records
----------------------------------------------------------------------------------*/
QXLIB_SYMBOLOGYFEATURE* featureTable_createList(const WChar* name)
{
    // Reported before the allocation, so the notice goes out even when memory runs out and null is
    // returned.
    feature_noteForestChanged();
    auto* root = static_cast<QXLIB_SYMBOLOGYFEATURE*>(dlmSystem_mdlCalloc(1, sizeof(QXLIB_SYMBOLOGYFEATURE)));
    if (!root)
        return nullptr;
    if (name)
    {
#if QX_WIDE_TEXT
        qxData_textToCp1252Field(root->dialog.cNameA, sizeof root->dialog.cNameA, name);
#else
        // Four bytes for each byte of the field leave room for multibyte characters; the cut to
        // the field's size is left to the second conversion.
        char text[sizeof root->dialog.cNameA * 4];
        mdlCnv_convertUnicodeToMultibyte(name, -1, text, sizeof text);
        qxData_textToCp1252Field(root->dialog.cNameA, sizeof root->dialog.cNameA, text);
#endif
    }
    root->iFlags = QXFEATURE_FLAG_Group | QXFEATURE_FLAG_FolderOpen;
    return root;
}

int featureDefine_featureFromDialog(QXLIB_SYMBOLOGYFEATURE* feature, const QXLIB_SYMBOLOGYDIALOG* dialog)
{
    if (!feature || !dialog)
        return QX_SUCCESS;
    // This also drops the links, so a feature that already hangs in a list loses its place unless
    // the caller restores them. dialog must not point into the same feature, because its settings
    // would be zeroed before the copy.
    memset(feature, 0, sizeof *feature);
    memcpy(&feature->dialog, dialog, sizeof *dialog);
    return QX_SUCCESS;
}

// Links, flags and ids stay behind in the feature, so a round trip through
// featureDefine_featureFromDialog does not bring them back.
int featureDefine_dialogFromFeature(QXLIB_SYMBOLOGYDIALOG* dialog, const QXLIB_SYMBOLOGYFEATURE* feature)
{
    if (dialog && feature)
        memcpy(dialog, &feature->dialog, sizeof *dialog);
    return QX_SUCCESS;
}

/*----------------------------------------------------------------------------------
  Flags
----------------------------------------------------------------------------------*/
bool featureFunc_checkFlag(const QXLIB_SYMBOLOGYFEATURE* feature, UInt32 mask)
{
    // One shared bit is enough: flags 5 with mask 6 share bit 4 and give true. A test that needs
    // several bits at once must compare them all, as feature_isDropdown does.
    return feature && (feature->iFlags & mask) != 0;
}

int featureFunc_setFlag(QXLIB_SYMBOLOGYFEATURE* feature, UInt32 mask)
{
    if (feature)
        feature->iFlags |= mask;
    // The mask decides, not the old state: setting a group bit that was already set sends the
    // notice too.
    if (feature && (mask & QXFEATURE_FLAG_Group))   /* a group is never matched */
        feature_noteForestChanged();
    return QX_SUCCESS;
}

int featureFunc_clearFlag(QXLIB_SYMBOLOGYFEATURE* feature, UInt32 mask)
{
    if (feature)
        feature->iFlags &= ~mask;
    if (feature && (mask & QXFEATURE_FLAG_Group))   /* a group is never matched */
        feature_noteForestChanged();
    return QX_SUCCESS;
}

int featureFunc_toggleFlag(QXLIB_SYMBOLOGYFEATURE* feature, UInt32 mask)
{
    // Each bit of the mask flips by itself: flags 5 toggled with mask 6 become 3.
    if (feature)
        feature->iFlags ^= mask;
    if (feature && (mask & QXFEATURE_FLAG_Group))   /* a group is never matched */
        feature_noteForestChanged();
    return QX_SUCCESS;
}

// Going through the two public routines keeps their null check and their forest notice for each of
// the setters below.
static int setFlagTo(QXLIB_SYMBOLOGYFEATURE* feature, UInt32 flag, bool on)
{
    return on ? featureFunc_setFlag(feature, flag) : featureFunc_clearFlag(feature, flag);
}

int featureFunc_setFlagged(QXLIB_SYMBOLOGYFEATURE* f, bool on) { return setFlagTo(f, QXFEATURE_FLAG_Flagged, on); }
int featureFunc_setFolderOpen(QXLIB_SYMBOLOGYFEATURE* f, bool on) { return setFlagTo(f, QXFEATURE_FLAG_FolderOpen, on); }
int featureFunc_setSelected(QXLIB_SYMBOLOGYFEATURE* f, bool on) { return setFlagTo(f, QXFEATURE_FLAG_Selected, on); }
int featureFunc_setSpecialOps(QXLIB_SYMBOLOGYFEATURE* f, bool on) { return setFlagTo(f, QXFEATURE_FLAG_SpecialOps, on); }
int featureFunc_setTemporary(QXLIB_SYMBOLOGYFEATURE* f, bool on) { return setFlagTo(f, QXFEATURE_FLAG_Temporary, on); }
int featureFunc_setNotFound(QXLIB_SYMBOLOGYFEATURE* f, bool on) { return setFlagTo(f, QXFEATURE_FLAG_NotFound, on); }

bool feature_isGroup(const QXLIB_SYMBOLOGYFEATURE* feature)
{
    return featureFunc_checkFlag(feature, QXFEATURE_FLAG_Group);
}

bool feature_isDropdown(const QXLIB_SYMBOLOGYFEATURE* feature)
{
    const UInt32 both = QXFEATURE_FLAG_Dropdown | QXFEATURE_FLAG_Group;
    // Comparing with both bits rejects a feature that has just one of them, which
    // featureFunc_checkFlag with the same mask would accept.
    return feature && (feature->iFlags & both) == both;
}

bool feature_isHidden(const QXLIB_SYMBOLOGYFEATURE* feature)
{
    return featureFunc_checkFlag(feature, QXFEATURE_FLAG_Hidden);
}

bool feature_acceptsNoElmType(const QXLIB_SYMBOLOGYDIALOG* dialog)
{
    if (!dialog)
        return true;
    for (Int32 accepted : dialog->checks.iElmTypes)
        if (accepted)
            return false;
    return true;
}

/*----------------------------------------------------------------------------------
  Type names
----------------------------------------------------------------------------------*/
TChar* feature_getFeatureTypeName(int type)
{
    // The names are copied here because the result is writable: a caller that changes it cannot
    // alter the table.
    static TChar name[32];
    // The position is the type number, so 4 and 5 need their Unknown entries to keep Dimension at
    // 6 and Any Element at 10.
    static const TChar* const names[] = {
        TEXT("Cell"), TEXT("Linear"), TEXT("Shape"), TEXT("Text"), TEXT("Unknown"), TEXT("Unknown"),
        TEXT("Dimension"), TEXT("Note"), TEXT("Hatch"), TEXT("3D Object"), TEXT("Any Element")};
    // The table covers 0 to 10; -1 and 11 both fall outside and give Unknown.
    const TChar* text = type >= 0 && type < int(sizeof names / sizeof names[0]) ? names[type] : TEXT("Unknown");
    qxTChar_strcpy(name, text);
    return name;
}

/*----------------------------------------------------------------------------------
  Publication: each record described once from its field list
----------------------------------------------------------------------------------*/
#define DPOINT_FIELDS(X, R) X(R, x) X(R, y) X(R, z)
#define ROTMATRIX_FIELDS(X, R) X(R, form3d)
// These lists are written by hand, so a field added to the host structure is not published until
// it is added here.
#define TEXTPARAM_FIELDS(X, R) X(R, font) X(R, just) X(R, font2) X(R, color) X(R, textStyleId) X(R, flags) \
    X(R, flags2) X(R, overrides) X(R, slant) X(R, lineSpacing) X(R, charSpacing) X(R, spacing2)           \
    X(R, underlineOffset) X(R, overlineOffset) X(R, underline) X(R, overline) X(R, further)                 \
    X(R, offsetPairs) X(R, distances) X(R, slantValue) X(R, miscValue) X(R, reserved)
#define TEXTSIZE_FIELDS(X, R) X(R, width) X(R, height) X(R, mode) X(R, reserved)
#define LINESTYLE_FIELDS(X, R) X(R, modifiers) X(R, reserved0) X(R, scale) X(R, reserved)
#define TERMINATOR_FIELDS(X, R) X(R, iType) X(R, cChar) X(R, reserved5) X(R, iFont) X(R, cCellNameA)
/* the stored-image field lists drive the descriptions too */
#define SYMBOLOGY_FIELD(f, o) CEXPR_FIELD(QXLIB_ELEMENTSYMBOLOGY, f)
// The shared lists call their argument with a field and a second value, o, which the description
// does not need and drops.
#define CHECKS_FIELD(f, o) CEXPR_FIELD(QXLIB_SYMBOLOGYCHECKS, f)
#define DIALOG_FIELD(f, o) CEXPR_FIELD(QXLIB_SYMBOLOGYDIALOG, f)
// X and R go unused: the shared list takes the adapter macro instead, while the (X, R) shape still
// matches the hand-written lists that CEXPR_RECORD_TYPE receives.
#define SYMBOLOGY_FIELDS(X, R) QXSYMB_FIELDS_(SYMBOLOGY_FIELD)
#define CHECKS_FIELDS(X, R) QXFEATURE_CHECKS_FIELDS_(CHECKS_FIELD)
#define DIALOG_FIELDS(X, R) QXFEATURE_DIALOG_FIELDS_(DIALOG_FIELD)

CEXPR_RECORD_TYPE(DPoint3d, DPOINT_FIELDS)
CEXPR_RECORD_TYPE(RotMatrix, ROTMATRIX_FIELDS)
CEXPR_RECORD_TYPE(TextParamWide, TEXTPARAM_FIELDS)
CEXPR_RECORD_TYPE(TextSizeParam, TEXTSIZE_FIELDS)
CEXPR_RECORD_TYPE(LineStyleParams, LINESTYLE_FIELDS)
CEXPR_RECORD_TYPE(QXLIB_TERMINATORSYMBOL, TERMINATOR_FIELDS)
CEXPR_RECORD_TYPE(QXLIB_ELEMENTSYMBOLOGY, SYMBOLOGY_FIELDS)
CEXPR_RECORD_TYPE(QXLIB_SYMBOLOGYCHECKS, CHECKS_FIELDS)
CEXPR_RECORD_TYPE(QXLIB_SYMBOLOGYDIALOG, DIALOG_FIELDS)
