/* Dimension styles: a typed property store per style, kept in the design file's
   dimension-style table, property masks, and the dimension element's style, text
   parameters and segment texts. */
#pragma once
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>
#include "DgnPlatform.h"
#include "WString.h"

/* Every property a style can hold: X(name, kind, number). The host name is
   DIMSTYLE_PROP_<name>_<kind>; the kind says which typed call reads and writes it. */
#define DIMSTYLE_PROPERTIES(X) \
    X(BallAndChain_Alignment, INTEGER, 101) \
    X(BallAndChain_ChainTerminator, INTEGER, 102) \
    X(BallAndChain_ChainType, INTEGER, 103) \
    X(BallAndChain_IsActive, BOOLINT, 104) \
    X(BallAndChain_ShowTextLeader, BOOLINT, 105) \
    X(BallAndChain_NoDockOnDimLine, BOOLINT, 106) \
    X(BallAndChain_ElbowLength, DOUBLE, 107) \
    X(MLNote_ElbowLength, DOUBLE, 108) \
    X(BallAndChain_UseElbowLength, BOOLINT, 109) \
    X(BallAndChain_Mode, INTEGER, 110) \
    X(ExtensionLine_Color, COLOR, 201) \
    X(ExtensionLine_Extend, DOUBLE, 202) \
    X(ExtensionLine_Join, BOOLINT, 203) \
    X(ExtensionLine_Left, TEMPLATEFLAG, 204) \
    X(ExtensionLine_LineStyle, LINESTYLE, 205) \
    X(ExtensionLine_Offset, DOUBLE, 206) \
    X(ExtensionLine_OverrideColor, BOOLINT, 207) \
    X(ExtensionLine_OverrideLineStyle, BOOLINT, 208) \
    X(ExtensionLine_OverrideWeight, BOOLINT, 209) \
    X(ExtensionLine_Right, TEMPLATEFLAG, 210) \
    X(ExtensionLine_ShowAny, BOOLINT, 211) \
    X(ExtensionLine_Weight, WEIGHT, 212) \
    X(ExtensionLine_AngleChordAlign, TEMPLATEFLAG, 213) \
    X(General_Alignment, INTEGER, 301) \
    X(General_CenterMarkSize, DISTANCE, 302) \
    X(General_Color, COLOR, 303) \
    X(General_DimensionScale, DOUBLE, 304) \
    X(General_DimStyleDescription, MSWCHAR, 305) \
    X(General_DimStyleName, MSWCHAR, 306) \
    X(General_Font, FONT, 307) \
    X(General_IgnoreLevelSymbology, BOOLINT, 308) \
    X(General_LineStyle, LINESTYLE, 309) \
    X(General_OverrideColor, BOOLINT, 310) \
    X(General_OverrideLineStyle, BOOLINT, 311) \
    X(General_OverrideWeight, BOOLINT, 312) \
    X(General_RadialMode, INTEGER, 313) \
    X(General_RelativeDimLine, BOOLINT, 314) \
    X(General_ShowCenterMark, TEMPLATEFLAG, 315) \
    X(General_Stacked, TEMPLATEFLAG, 316) \
    X(General_StackOffset, DISTANCE, 317) \
    X(General_Weight, WEIGHT, 318) \
    X(General_FitOption, INTEGER, 319) \
    X(General_SuppressUnfitTerminators, BOOLINT, 320) \
    X(General_PushTextRight, BOOLINT, 321) \
    X(General_TightFitTextAbove, BOOLINT, 322) \
    X(General_UseMinLeader, BOOLINT, 323) \
    X(General_FitInclinedTextBox, BOOLINT, 324) \
    X(General_FrozenInSharedCell, BOOLINT, 325) \
    X(General_ExtendDimLineUnderText, BOOLINT, 326) \
    X(MLNote_FrameType, INTEGER, 401) \
    X(MLNote_Justification, INTEGER, 402) \
    X(MLNote_ShowLeader, BOOLINT, 403) \
    X(MLNote_VerticalJustification, INTEGER, 404) \
    X(MLNote_LeaderType, BOOLINT, 405) \
    X(MLNote_TextRotation, INTEGER, 406) \
    X(MLNote_HorAttachment, INTEGER, 407) \
    X(MLNote_VerLeftAttachment, INTEGER, 408) \
    X(MLNote_VerRightAttachment, INTEGER, 409) \
    X(MLNote_LeftMargin, DOUBLE, 410) \
    X(MLNote_LowerMargin, DOUBLE, 411) \
    X(MLNote_ScaleFrame, BOOLINT, 412) \
    X(MLNote_FrameScale, DOUBLE, 413) \
    X(Placement_CompatibleV3, BOOLINT, 501) \
    X(Placement_Level, LEVEL, 502) \
    X(Placement_OverrideLevel, BOOLINT, 503) \
    X(Placement_TextPosition, INTEGER, 504) \
    X(Placement_UseReferenceScale, BOOLINT, 505) \
    X(Placement_UseStyleAnnotationScale, BOOLINT, 506) \
    X(Placement_AnnotationScale, DOUBLE, 507) \
    X(Symbol_DiameterChar, CHAR, 601) \
    X(Symbol_DiameterFont, FONT, 602) \
    X(Symbol_DiameterType, INTEGER, 603) \
    X(Symbol_LowerPrefixChar, CHAR, 604) \
    X(Symbol_LowerSuffixChar, CHAR, 605) \
    X(Symbol_MainPrefixChar, CHAR, 606) \
    X(Symbol_MainSuffixChar, CHAR, 607) \
    X(Symbol_PlusMinusChar, CHAR, 608) \
    X(Symbol_PlusMinusType, INTEGER, 609) \
    X(Symbol_Prefix, TEMPLATEFLAG, 610) \
    X(Symbol_PrefixCellName, MSWCHAR, 611) \
    X(Symbol_PrefixChar, CHAR, 612) \
    X(Symbol_PrefixFont, FONT, 613) \
    X(Symbol_PrefixType, INTEGER, 614) \
    X(Symbol_Suffix, TEMPLATEFLAG, 615) \
    X(Symbol_SuffixCellName, MSWCHAR, 616) \
    X(Symbol_SuffixChar, CHAR, 617) \
    X(Symbol_SuffixFont, FONT, 618) \
    X(Symbol_SuffixType, INTEGER, 619) \
    X(Symbol_TolPrefixChar, CHAR, 620) \
    X(Symbol_TolSuffixChar, CHAR, 621) \
    X(Symbol_UpperPrefixChar, CHAR, 622) \
    X(Symbol_UpperSuffixChar, CHAR, 623) \
    X(Terminator_ArrowCellName, MSWCHAR, 701) \
    X(Terminator_ArrowChar, CHAR, 702) \
    X(Terminator_ArrowFont, FONT, 703) \
    X(Terminator_ArrowType, INTEGER, 704) \
    X(Terminator_Color, COLOR, 705) \
    X(Terminator_DotCellName, MSWCHAR, 706) \
    X(Terminator_DotChar, CHAR, 707) \
    X(Terminator_DotFont, FONT, 708) \
    X(Terminator_DotType, INTEGER, 709) \
    X(Terminator_First, TEMPLATEFLAG, 710) \
    X(Terminator_Height, DOUBLE, 711) \
    X(Terminator_Joint, TEMPLATEFLAG, 712) \
    X(Terminator_Left, TEMPLATEFLAG, 713) \
    X(Terminator_LineStyle, LINESTYLE, 714) \
    X(Terminator_MinLeader, DOUBLE, 715) \
    X(Terminator_Mode, INTEGER, 716) \
    X(Terminator_NoLineThruArrow, BOOLINT, 717) \
    X(Terminator_NoLineThruDot, BOOLINT, 718) \
    X(Terminator_NoLineThruOrigin, BOOLINT, 719) \
    X(Terminator_NoLineThruStroke, BOOLINT, 720) \
    X(Terminator_OriginCellName, MSWCHAR, 721) \
    X(Terminator_OriginChar, CHAR, 722) \
    X(Terminator_OriginFont, FONT, 723) \
    X(Terminator_OriginType, INTEGER, 724) \
    X(Terminator_OverrideColor, BOOLINT, 725) \
    X(Terminator_OverrideLineStyle, BOOLINT, 726) \
    X(Terminator_OverrideWeight, BOOLINT, 727) \
    X(Terminator_Right, TEMPLATEFLAG, 728) \
    X(Terminator_Arrowhead, INTEGER, 729) \
    X(Terminator_StrokeCellName, MSWCHAR, 730) \
    X(Terminator_StrokeChar, CHAR, 731) \
    X(Terminator_StrokeFont, FONT, 732) \
    X(Terminator_StrokeType, INTEGER, 733) \
    X(Terminator_Weight, WEIGHT, 734) \
    X(Terminator_Width, DOUBLE, 735) \
    X(Terminator_Note, INTEGER, 736) \
    X(Terminator_NoteType, INTEGER, 737) \
    X(Terminator_NoteCellName, MSWCHAR, 738) \
    X(Terminator_NoteChar, CHAR, 739) \
    X(Terminator_NoteFont, FONT, 740) \
    X(Terminator_UniformCellScale, BOOLINT, 741) \
    X(Terminator_DimLineThruArrow, BOOLINT, 742) \
    X(Terminator_DimLineThruDot, BOOLINT, 743) \
    X(Terminator_DimLineThruOrigin, BOOLINT, 744) \
    X(Terminator_DimLineThruStroke, BOOLINT, 745) \
    X(Terminator_SuppressLargeTerminator, BOOLINT, 746) \
    X(Text_ArcLengthSymbol, TEMPLATEFLAG, 801) \
    X(Text_AutoLift, BOOLINT, 802) \
    X(Text_Box, BOOLINT, 803) \
    X(Text_Capsule, BOOLINT, 804) \
    X(Text_Color, COLOR, 805) \
    X(Text_DecimalComma, BOOLINT, 806) \
    X(Text_Embed, BOOLINT, 807) \
    X(Text_Font, BOOLINT, 808) \
    X(Text_Height, DISTANCE, 809) \
    X(Text_Horizontal, BOOLINT, 810) \
    X(Text_HorizontalMargin, DOUBLE, 811) \
    X(Text_Justification, INTEGER, 812) \
    X(Text_LeadingZero, BOOLINT, 813) \
    X(Text_NoFitVertical, TEMPLATEFLAG, 814) \
    X(Text_OmitLeadingDelimiter, BOOLINT, 815) \
    X(Text_OverrideColor, BOOLINT, 816) \
    X(Text_OverrideHeight, BOOLINT, 817) \
    X(Text_OverrideWeight, BOOLINT, 818) \
    X(Text_OverrideWidth, BOOLINT, 819) \
    X(Text_SecLeadingZero, BOOLINT, 820) \
    X(Text_ShowSecondary, BOOLINT, 821) \
    X(Text_Underline, BOOLINT, 822) \
    X(Text_Vertical, TEMPLATEFLAG, 823) \
    X(Text_VerticalMargin, DOUBLE, 824) \
    X(Text_Weight, WEIGHT, 825) \
    X(Text_Width, DISTANCE, 826) \
    X(Text_TextStyleID, INTEGER, 828) \
    X(Text_StackedFractionAlignment, INTEGER, 829) \
    X(Text_StackedFractions, BOOLINT, 830) \
    X(Text_StackedFractionType, INTEGER, 831) \
    X(Text_StackedFractionScale, DOUBLE, 832) \
    X(Text_OverrideStackedFractions, BOOLINT, 833) \
    X(Text_OverrideUnderline, BOOLINT, 834) \
    X(Text_Location, INTEGER, 835) \
    X(Text_FrameType, INTEGER, 837) \
    X(Text_InlineTextLift, DOUBLE, 838) \
    X(Text_SuperscriptMode, INTEGER, 839) \
    X(Tolerance_LowerValue, DISTANCE, 901) \
    X(Tolerance_Mode, BOOLINT, 902) \
    X(Tolerance_Show, BOOLINT, 903) \
    X(Tolerance_StackEqual, BOOLINT, 904) \
    X(Tolerance_TextHorizontalMargin, DOUBLE, 905) \
    X(Tolerance_TextScale, DOUBLE, 906) \
    X(Tolerance_TextVerticalMargin, DOUBLE, 907) \
    X(Tolerance_TextVerticalSeparation, DOUBLE, 908) \
    X(Tolerance_UpperValue, DISTANCE, 909) \
    X(Tolerance_Accuracy, ACCURACY, 910) \
    X(Tolerance_SecAccuracy, ACCURACY, 911) \
    X(Tolerance_ShowSignForZero, BOOLINT, 912) \
    X(Value_Accuracy, ACCURACY, 1001) \
    X(Value_AltAccuracy, ACCURACY, 1002) \
    X(Value_AltIsActive, BOOLINT, 1003) \
    X(Value_AltSecAccuracy, ACCURACY, 1004) \
    X(Value_AltSecIsActive, BOOLINT, 1005) \
    X(Value_AltSecShowDelimiter, BOOLINT, 1006) \
    X(Value_AltSecShowMasterUnit, BOOLINT, 1007) \
    X(Value_AltSecShowSubUnit, BOOLINT, 1008) \
    X(Value_AltSecShowUnitLabel, BOOLINT, 1009) \
    X(Value_AltSecShowWhenThresholdEqual, BOOLINT, 1010) \
    X(Value_AltSecShowWhenThresholdLess, BOOLINT, 1011) \
    X(Value_AltSecShowZeroMasterUnit, BOOLINT, 1012) \
    X(Value_AltSecThreshold, DISTANCE, 1013) \
    X(Value_AltShowDelimiter, BOOLINT, 1014) \
    X(Value_AltShowMasterUnit, BOOLINT, 1015) \
    X(Value_AltShowSubUnit, BOOLINT, 1016) \
    X(Value_AltShowUnitLabel, BOOLINT, 1017) \
    X(Value_AltShowWhenThresholdEqual, BOOLINT, 1018) \
    X(Value_AltShowWhenThresholdLess, BOOLINT, 1019) \
    X(Value_AltShowZeroMasterUnit, BOOLINT, 1020) \
    X(Value_AltThreshold, DISTANCE, 1021) \
    X(Value_AngleFormat, INTEGER, 1023) \
    X(Value_AngleLeadingZero, BOOLINT, 1024) \
    X(Value_AngleMeasure, BOOLINT, 1025) \
    X(Value_AnglePrecision, INTEGER, 1026) \
    X(Value_AngleTrailingZeros, BOOLINT, 1027) \
    X(Value_RoundLSD, BOOLINT, 1028) \
    X(Value_SecAccuracy, ACCURACY, 1029) \
    X(Value_SecShowDelimiter, BOOLINT, 1030) \
    X(Value_SecShowMasterUnit, BOOLINT, 1031) \
    X(Value_SecShowSubUnit, BOOLINT, 1032) \
    X(Value_SecShowTrailingZeros, BOOLINT, 1033) \
    X(Value_SecShowUnitLabel, BOOLINT, 1034) \
    X(Value_SecShowZeroMasterUnit, BOOLINT, 1035) \
    X(Value_ShowDelimiter, BOOLINT, 1036) \
    X(Value_ShowMasterUnit, BOOLINT, 1037) \
    X(Value_ShowSubUnit, BOOLINT, 1038) \
    X(Value_ShowTrailingZeros, BOOLINT, 1039) \
    X(Value_ShowUnitLabel, BOOLINT, 1040) \
    X(Value_ShowZeroMasterUnit, BOOLINT, 1041) \
    X(Value_NoReduceFraction, BOOLINT, 1042) \
    X(Value_NoReduceAltFraction, BOOLINT, 1043) \
    X(Value_NoReduceTolFraction, BOOLINT, 1044) \
    X(Value_SuperscriptLSD, BOOLINT, 1045) \
    X(Value_ThousandsSeparator, BOOLINT, 1046) \
    X(Value_ThousandsSpace, BOOLINT, 1047) \
    X(Value_UnitLabelMaster, MSWCHAR, 1049) \
    X(Value_UnitLabelSecMaster, MSWCHAR, 1050) \
    X(Value_UnitLabelSecSub, MSWCHAR, 1051) \
    X(Value_UnitLabelSub, MSWCHAR, 1052) \
    X(Value_UseWorkingUnits, BOOLINT, 1054) \
    X(Value_OrdDecrementReverse, BOOLINT, 1055) \
    X(Value_OrdUseDatumValue, BOOLINT, 1056) \
    X(Value_OrdDatumValue, DISTANCE, 1057) \
    X(Value_LabelLineSuppressAngle, BOOLINT, 1058) \
    X(Value_LabelLineSuppressLength, BOOLINT, 1059) \
    X(Value_LabelLineInvertLabels, BOOLINT, 1060) \
    X(Value_NoReduceSecFraction, BOOLINT, 1061) \
    X(Value_NoReduceAltSecFraction, BOOLINT, 1062) \
    X(Value_NoReduceTolSecFraction, BOOLINT, 1063) \
    X(Value_LabelLineAdjacentLabels, BOOLINT, 1064) \
    X(Value_OrdFreeLocation, BOOLINT, 1065) \
    X(Value_Format, INTEGER, 1066) \
    X(Value_AltFormat, INTEGER, 1067) \
    X(Value_SecFormat, INTEGER, 1068) \
    X(Value_AltSecFormat, INTEGER, 1069) \
    X(Value_AltThresholdComparison, INTEGER, 1070) \
    X(Value_AltSecThresholdComparison, INTEGER, 1071) \
    X(Value_ThousandsOpts, INTEGER, 1072) \
    X(Value_LabelLineFormat, INTEGER, 1077) \
    X(Value_ShowZeroSubUnit, BOOLINT, 1078) \
    X(Value_AltShowZeroSubUnit, BOOLINT, 1079) \
    X(Value_SecShowZeroSubUnit, BOOLINT, 1080) \
    X(Value_AltSecShowZeroSubUnit, BOOLINT, 1081) \
    X(Value_DMSPrecisionMode, INTEGER, 1082) \
    X(Value_RoundOff, DOUBLE, 1083) \
    X(Value_SecRoundOff, DOUBLE, 1084) \
    X(Value_SpaceAfterNonStackedFraction, BOOLINT, 1085)

enum DimStyleProp : int
{
    DIMSTYLE_PROP_Invalid = 0,
#define DIMSTYLE_PROP_ENUM(name, kind, number) DIMSTYLE_PROP_##name##_##kind = number,
    DIMSTYLE_PROPERTIES(DIMSTYLE_PROP_ENUM)
#undef DIMSTYLE_PROP_ENUM
};

/* The value kinds. DISTANCE values are kept in master units and handed out in the units
   of resolution of the model asked for; TEMPLATEFLAG values are kept per dimension type. */
enum DimStylePropKind
{
    DIMSTYLE_KIND_NONE = 0,
    DIMSTYLE_KIND_BOOLINT,
    DIMSTYLE_KIND_INTEGER,
    DIMSTYLE_KIND_DOUBLE,
    DIMSTYLE_KIND_DISTANCE,
    DIMSTYLE_KIND_COLOR,
    DIMSTYLE_KIND_FONT,
    DIMSTYLE_KIND_WEIGHT,
    DIMSTYLE_KIND_LINESTYLE,
    DIMSTYLE_KIND_CHAR,
    DIMSTYLE_KIND_TEMPLATEFLAG,
    DIMSTYLE_KIND_ACCURACY,
    DIMSTYLE_KIND_MSWCHAR,
    DIMSTYLE_KIND_LEVEL,
};

/* Statuses of the typed calls beside SUCCESS. */
#define DIMSTYLE_STATUS_NotHeld   MDLERR_NOTFOUND   /* the style holds no value of that property */
#define DIMSTYLE_STATUS_BadKind   MDLERR_BADARG     /* another kind's call, an unknown property or type */

/* The dimension types; the dimension record keeps one at byte 108. A style keeps template
   flags for the types from SizeArrow to Note. */
enum class DimensionType : int
{
    None = 0,
    SizeArrow = 1,
    SizeStroke = 2,
    LocateSingle = 3,
    LocateStacked = 4,
    AngleSize = 5,
    ArcSize = 6,
    AngleLocation = 7,
    ArcLocation = 8,
    AngleLines = 9,
    AngleAxis = 10,
    Radius = 11,
    Diameter = 12,
    DiameterParallel = 13,
    DiameterPerpendicular = 14,
    CustomLinear = 15,
    Ordinate = 16,
    RadiusExtended = 17,
    DiameterExtended = 18,
    Center = 19,
    AngleAxisX = 20,
    AngleAxisY = 21,
    LabelLine = 22,
    Note = 23,
};

class DimensionStyle;
typedef std::shared_ptr<DimensionStyle> DimensionStylePtr;
class DgnTextStyle;

/* Two properties outside the typed list, each read and written by its own calls only: the
   dimension text's text style (a text-style value) and the units definitions. Both take
   mask bits and are kept in the table's bytes (kinds 13 and 14: the text style's id as a
   scalar; u16 count 6 and six doubles). */
constexpr DimStyleProp DIMSTYLE_PROP_Text_TextStyle_TEXTSTYLE = DimStyleProp(827);
constexpr DimStyleProp DIMSTYLE_PROP_Value_Units_UNITS = DimStyleProp(1048);

/* One unit of a units definition: its system (0 undefined, 1 English, 2 metric) and its
   size as numerator over denominator of the system's base unit. */
struct UnitDefinition
{
    int    system = 0;
    double numerator = 1.0;
    double denominator = 1.0;
};

/* Where GetByName looks: the file's table, the session's DGN libraries, or the file's
   table and then the libraries in order. */
enum class StyleIteratorMode : int
{
    ActiveFileOnly = 0,
    LibrariesOnly = 1,
    ActiveFileAndLibraries = 2,
};

/* A dimension style of a design file. A style holds only the properties set on it (or read
   with it from the table); the name is DIMSTYLE_PROP_General_DimStyleName_MSWCHAR. Every
   getter gives SUCCESS, DIMSTYLE_STATUS_NotHeld or DIMSTYLE_STATUS_BadKind and leaves its
   output alone unless it succeeds; a setter of the wrong kind changes nothing. */
class DimensionStyle
{
public:
    /* a new style of the file, not yet in its table */
    static DimensionStylePtr Create(const MSWChar* name, DgnFileP file);
    /* the style of that name (ignoring case) or id in the file's table; null when there is
       none or its stored bytes cannot be read */
    static DimensionStylePtr GetByName(const MSWChar* name, DgnFileP file);
    static DimensionStylePtr GetByID(UInt32 id, DgnFileP file);
    /* the same by mode; a style from a DGN library has id 0 and the given file */
    static DimensionStylePtr GetByName(const MSWChar* name, DgnFileP file, StyleIteratorMode mode);

    /* The session's active style: the object itself, so its setters change the active
       settings; null when none is active or it belongs to a file no longer active. */
    static DimensionStylePtr GetActive();
    /* The file's current dimension settings (the active style as edited when it is the
       file's, else the last style made active in it, else a style without properties), a
       new copy named as that style. */
    static DimensionStylePtr GetSettings(DgnFileP file);
    /* A copy of this style becomes the active style and its file's current settings.
       MDLERR_BADARG for a style of no file. */
    StatusInt SetActive() const;
    /* Every property value, the id and the file of other; this style becomes the same. */
    void CopyValues(const DimensionStyle& other);

    /* Add: into the table under a new id (MDLERR_FILEEXISTS when the name is taken);
       Replace: over the table entry of its id (MDLERR_NOTFOUND when there is none). */
    StatusInt Add();
    StatusInt Replace();
    DimensionStylePtr Copy() const;

    UInt32         GetID() const { return m_id; }          /* 0 until it is added */
    DgnFileP       GetFile() const { return m_file; }
    const MSWChar* GetName() const;

    StatusInt GetBooleanProp(bool& value, DimStyleProp prop) const;
    StatusInt GetIntegerProp(int& value, DimStyleProp prop) const;
    StatusInt GetDoubleProp(double& value, DimStyleProp prop) const;
    /* in units of resolution of the model; a null model is the active one, and without an
       active model a unit of resolution is a master unit */
    StatusInt GetDistanceProp(double& value, DimStyleProp prop, DgnModelP model) const;
    StatusInt GetColorProp(UInt32& value, DimStyleProp prop) const;
    StatusInt GetFontProp(UInt32& value, DimStyleProp prop) const;
    StatusInt GetWeightProp(UInt32& value, DimStyleProp prop) const;
    StatusInt GetLineStyleProp(Int32& value, DimStyleProp prop) const;
    StatusInt GetCharProp(UInt16& value, DimStyleProp prop) const;
    StatusInt GetTemplateFlagProp(UInt16& value, DimensionType type, DimStyleProp prop) const;
    StatusInt GetAccuracyProp(UInt8& value, DimStyleProp prop) const;
    StatusInt GetStringProp(WString& value, DimStyleProp prop) const;
    StatusInt GetLevelProp(LevelId& value, DimStyleProp prop) const;
    /* the text style's id (DIMSTYLE_PROP_Text_TextStyleID_INTEGER only; 0 none) */
    StatusInt GetTextStyleProp(UInt32& styleId, DimStyleProp prop) const;

    StatusInt SetBooleanProp(bool value, DimStyleProp prop);
    StatusInt SetIntegerProp(int value, DimStyleProp prop);
    StatusInt SetDoubleProp(double value, DimStyleProp prop);
    StatusInt SetDistanceProp(double value, DimStyleProp prop, DgnModelP model);
    StatusInt SetColorProp(UInt32 value, DimStyleProp prop);
    StatusInt SetFontProp(UInt32 value, DimStyleProp prop);
    StatusInt SetWeightProp(UInt32 value, DimStyleProp prop);
    StatusInt SetLineStyleProp(Int32 value, DimStyleProp prop);
    StatusInt SetCharProp(UInt16 value, DimStyleProp prop);
    StatusInt SetTemplateFlagProp(UInt16 value, DimensionType type, DimStyleProp prop);
    StatusInt SetAccuracyProp(UInt8 value, DimStyleProp prop);
    StatusInt SetStringProp(const MSWChar* value, DimStyleProp prop);
    StatusInt SetLevelProp(LevelId value, DimStyleProp prop);
    /* the same; MDLERR_NOTFOUND for an id other than 0 that the style's file lacks */
    StatusInt SetTextStyleProp(UInt32 styleId, DimStyleProp prop);
    /* The text style itself (DIMSTYLE_PROP_Text_TextStyle_TEXTSTYLE): the style keeps the
       text style's id, whatever table holds it (0: an empty style). The UInt32 forms above
       read and write it too. DIMSTYLE_STATUS_BadKind for any other property. */
    StatusInt SetTextStyleProp(const DgnTextStyle& textStyle, DimStyleProp prop);
    /* The units definitions (DIMSTYLE_PROP_Value_Units_UNITS only): master and sub unit. */
    StatusInt GetUnitsProp(UnitDefinition& master, UnitDefinition& sub, DimStyleProp prop) const;
    StatusInt SetUnitsProp(const UnitDefinition& master, const UnitDefinition& sub, DimStyleProp prop);

    struct Value
    {
        DimStylePropKind kind = DIMSTYLE_KIND_NONE;
        UInt64       bits = 0;                   /* every scalar kind, doubles by their bytes */
        std::wstring text;                       /* MSWCHAR */
        std::map<int, UInt16> flags;             /* TEMPLATEFLAG, by dimension type */
        std::vector<double> numbers;             /* units definitions */
    };
    DimensionStyle(DgnFileP file, UInt32 id) : m_file(file), m_id(id) {}

private:
    friend struct DimStyleStore;
    const Value* held(DimStyleProp prop, DimStylePropKind kind, StatusInt* status) const;
    StatusInt    put(DimStyleProp prop, DimStylePropKind kind, UInt64 bits);

    DgnFileP m_file;
    UInt32   m_id;
    std::map<int, Value> m_values;
};

class DimStylePropMask;
typedef std::shared_ptr<DimStylePropMask> DimStylePropMaskPtr;

/* One bit per property; every bit starts clear. */
class DimStylePropMask
{
public:
    static DimStylePropMaskPtr CreatePropMask();
    bool      GetPropertyBit(DimStyleProp prop) const;
    /* DIMSTYLE_STATUS_BadKind for a number that is no property */
    StatusInt SetPropertyBit(DimStyleProp prop, bool value);
private:
    std::set<int> m_bits;
};

/* ---- dimension elements (type 33) ----
   The record: style link u16 at 104 and 106 (the table id of its named style, low word
   first; 0 none), dimension type u16 at 108, point count u16 at 110, points from 112. The
   element's own text parameters and its segment texts are linkages. */
#define LINKAGEID_DimTextParams  0x5710   /* u32 parameters held (bit n: parameter n), u32 font,
                                             u32 colour when held and the linkage has room */
#define LINKAGEID_DimSegmentText 0x5711   /* u16 segment, u16 part, u32 font, u16 count, UTF-16 units */

/* mdlDim_getParam's text parameters (parameter DIMPARAM_TEXT); font is parameter 1. */
#define DIMPARAM_TEXT      7
#define DIMTEXTPARAM_FONT  1
#define DIMTEXTPARAM_COLOR 2   /* the element's own text colour; never from the named style */
struct DimTextParams
{
    UInt32 held;    /* bit n set: parameter n was read */
    UInt32 font;
    UInt32 color;
};

/* mdlDim_getParam's dimension kind (parameter DIMPARAM_KIND): two ints, the record's
   DimensionType and the kind as the host numbers it for parameters (1 to 19 as the type,
   AngleAxisX to Note as 50 to 53). */
#define DIMPARAM_KIND      8

/* The element's parameter: DIMPARAM_KIND fills int[2] as above; DIMPARAM_TEXT fills DimTextParams with the element's own
   parameters over those of its named style. MDLERR_BADARG for another parameter, a missing
   output or an element that is no readable dimension. */
StatusInt mdlDim_getParam(void* out, const MSElement* dim, DgnModelRefP model, int param);
/* segments between consecutive points: the point count less one; 0 for no dimension */
int       mdlDim_getNumberOfSegments(const MSElement* dim);
/* A text element (type 17) of the stored text of that segment and part, in the segment
   text's font, at the segment's first point; MDLERR_NOTFOUND when the dimension keeps none. */
StatusInt mdlDim_getTextDescr(MSElementDescr** out, const MSElement* dim, DgnModelRefP model, int segment, int part);

class IDimensionQuery
{
public:
    virtual ~IDimensionQuery() = default;
    /* the element's own style: its named style with its own text parameters over it (the
       font as DIMSTYLE_PROP_General_Font_FONT with DIMSTYLE_PROP_Text_Font_BOOLINT on); an
       unnamed style without properties when it links none or a missing one (its id the
       element's link); null for no readable dimension */
    virtual DimensionStylePtr GetDimensionStyle(const MSElement* dim, DgnModelRefP model) const = 0;
};

class IDimensionEdit
{
public:
    virtual ~IDimensionEdit() = default;
    /* Links the descriptor's dimension to the style (its table id, 0 for a style not in the
       table) and replaces its own text parameters: with final, the style's font becomes
       the element's own when the style's font switch (Text_Font_BOOLINT) is on; without,
       the element keeps none and follows the style. Only the element's record changes. */
    virtual StatusInt ApplyDimensionStyle(MSElementDescr** dscr, const DimensionStyle& style, bool final) = 0;
};

class DimensionHandler : public IDimensionQuery, public IDimensionEdit
{
public:
    /* the handler of a dimension element; null for other elements */
    static DimensionHandler* GetFor(const MSElement* el);
    DimensionStylePtr GetDimensionStyle(const MSElement* dim, DgnModelRefP model) const override;
    StatusInt ApplyDimensionStyle(MSElementDescr** dscr, const DimensionStyle& style, bool final) override;
};
