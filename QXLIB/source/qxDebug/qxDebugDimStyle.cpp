/* Every property of a dimension style as text, one line each in a fixed order, the values
   that a property mask marks in parentheses. */
#include <cstdio>
#include "WString.h"
#include "qxDebug.h"
#include "qxDimStyle.h"

namespace {

// One row of the dump. The kind decides which getter reads the property, which local receives the
// value, how it is printed and which separator it gets by default.
struct DimStyleLine
{
    // Points to a string literal made by the row macro, so it lives as long as the program and is
    // never freed.
    const char*      name;
    // Identifies the property to the getter and in the mask, and is what the separator exceptions
    // and the uniqueness check compare.
    DimStyleProp     prop;
    // Must fit the property, because it alone selects the getter. The macro ensures this by taking
    // it from the same token that ends the enumerator's name.
    DimStylePropKind kind;
};

/* A line's property must carry the number it is listed with; a wrong one stops the build. */
consteval DimStyleProp listedProp(DimStyleProp prop, int number)
{
    // Being consteval, this runs only in the compiler, where reaching the throw makes the call no
    // constant expression and so an error. No exception can arise at run time. A row listing
    // Text_Box with 804 would not build if the host's enumerator is 803.
    if (prop != number)
        throw "property number differs from the host's";
    return prop;
}

/* The host name is made from the same tokens as the enumerator, so a misspelt name or a
   wrong kind does not compile either. */
#define QX_DIMLINE(name, kind, number) \
    {"DIMSTYLE_PROP_" #name "_" #kind, listedProp(DIMSTYLE_PROP_##name##_##kind, number), DIMSTYLE_KIND_##kind}

// The row order is the output order: first the BOOLINT rows, then the other kinds. It is not
// sorted by number; Text_Horizontal (810) precedes Text_AutoLift (802), for example, so sorting
// the rows would change the text. The row for Text_Box expands to the name
// "DIMSTYLE_PROP_Text_Box_BOOLINT", the checked number 803 and DIMSTYLE_KIND_BOOLINT. A new row
// goes where its line should appear.
constexpr DimStyleLine s_lines[] = {
    QX_DIMLINE(BallAndChain_IsActive, BOOLINT, 104),
    QX_DIMLINE(BallAndChain_ShowTextLeader, BOOLINT, 105),
    QX_DIMLINE(BallAndChain_NoDockOnDimLine, BOOLINT, 106),
    QX_DIMLINE(BallAndChain_UseElbowLength, BOOLINT, 109),
    QX_DIMLINE(ExtensionLine_Join, BOOLINT, 203),
    QX_DIMLINE(ExtensionLine_OverrideColor, BOOLINT, 207),
    QX_DIMLINE(ExtensionLine_OverrideLineStyle, BOOLINT, 208),
    QX_DIMLINE(ExtensionLine_OverrideWeight, BOOLINT, 209),
    QX_DIMLINE(ExtensionLine_ShowAny, BOOLINT, 211),
    QX_DIMLINE(General_IgnoreLevelSymbology, BOOLINT, 308),
    QX_DIMLINE(General_OverrideColor, BOOLINT, 310),
    QX_DIMLINE(General_OverrideLineStyle, BOOLINT, 311),
    QX_DIMLINE(General_OverrideWeight, BOOLINT, 312),
    QX_DIMLINE(General_RelativeDimLine, BOOLINT, 314),
    QX_DIMLINE(General_SuppressUnfitTerminators, BOOLINT, 320),
    QX_DIMLINE(General_PushTextRight, BOOLINT, 321),
    QX_DIMLINE(General_TightFitTextAbove, BOOLINT, 322),
    QX_DIMLINE(General_UseMinLeader, BOOLINT, 323),
    QX_DIMLINE(General_FitInclinedTextBox, BOOLINT, 324),
    QX_DIMLINE(General_FrozenInSharedCell, BOOLINT, 325),
    QX_DIMLINE(General_ExtendDimLineUnderText, BOOLINT, 326),
    QX_DIMLINE(MLNote_ShowLeader, BOOLINT, 403),
    QX_DIMLINE(MLNote_LeaderType, BOOLINT, 405),
    QX_DIMLINE(MLNote_ScaleFrame, BOOLINT, 412),
    QX_DIMLINE(Placement_CompatibleV3, BOOLINT, 501),
    QX_DIMLINE(Placement_OverrideLevel, BOOLINT, 503),
    QX_DIMLINE(Placement_UseReferenceScale, BOOLINT, 505),
    QX_DIMLINE(Placement_UseStyleAnnotationScale, BOOLINT, 506),
    QX_DIMLINE(Terminator_NoLineThruArrow, BOOLINT, 717),
    QX_DIMLINE(Terminator_NoLineThruDot, BOOLINT, 718),
    QX_DIMLINE(Terminator_NoLineThruOrigin, BOOLINT, 719),
    QX_DIMLINE(Terminator_NoLineThruStroke, BOOLINT, 720),
    QX_DIMLINE(Terminator_OverrideColor, BOOLINT, 725),
    QX_DIMLINE(Terminator_OverrideLineStyle, BOOLINT, 726),
    QX_DIMLINE(Terminator_OverrideWeight, BOOLINT, 727),
    QX_DIMLINE(Terminator_UniformCellScale, BOOLINT, 741),
    QX_DIMLINE(Terminator_DimLineThruArrow, BOOLINT, 742),
    QX_DIMLINE(Terminator_DimLineThruDot, BOOLINT, 743),
    QX_DIMLINE(Terminator_DimLineThruOrigin, BOOLINT, 744),
    QX_DIMLINE(Terminator_DimLineThruStroke, BOOLINT, 745),
    QX_DIMLINE(Terminator_SuppressLargeTerminator, BOOLINT, 746),
    QX_DIMLINE(Text_Horizontal, BOOLINT, 810),
    QX_DIMLINE(Text_AutoLift, BOOLINT, 802),
    QX_DIMLINE(Text_LeadingZero, BOOLINT, 813),
    QX_DIMLINE(Text_Box, BOOLINT, 803),
    QX_DIMLINE(Text_Capsule, BOOLINT, 804),
    QX_DIMLINE(Text_DecimalComma, BOOLINT, 806),
    QX_DIMLINE(Text_Embed, BOOLINT, 807),
    QX_DIMLINE(Text_Font, BOOLINT, 808),
    QX_DIMLINE(Text_OmitLeadingDelimiter, BOOLINT, 815),
    QX_DIMLINE(Text_OverrideColor, BOOLINT, 816),
    QX_DIMLINE(Text_OverrideHeight, BOOLINT, 817),
    QX_DIMLINE(Text_OverrideWeight, BOOLINT, 818),
    QX_DIMLINE(Text_OverrideWidth, BOOLINT, 819),
    QX_DIMLINE(Text_SecLeadingZero, BOOLINT, 820),
    QX_DIMLINE(Text_ShowSecondary, BOOLINT, 821),
    QX_DIMLINE(Text_Underline, BOOLINT, 822),
    QX_DIMLINE(Text_OverrideStackedFractions, BOOLINT, 833),
    QX_DIMLINE(Text_StackedFractions, BOOLINT, 830),
    QX_DIMLINE(Text_OverrideUnderline, BOOLINT, 834),
    QX_DIMLINE(Tolerance_Mode, BOOLINT, 902),
    QX_DIMLINE(Tolerance_Show, BOOLINT, 903),
    QX_DIMLINE(Tolerance_StackEqual, BOOLINT, 904),
    QX_DIMLINE(Tolerance_ShowSignForZero, BOOLINT, 912),
    QX_DIMLINE(Value_AltIsActive, BOOLINT, 1003),
    QX_DIMLINE(Value_AltSecIsActive, BOOLINT, 1005),
    QX_DIMLINE(Value_AltSecShowDelimiter, BOOLINT, 1006),
    QX_DIMLINE(Value_AltSecShowMasterUnit, BOOLINT, 1007),
    QX_DIMLINE(Value_AltSecShowSubUnit, BOOLINT, 1008),
    QX_DIMLINE(Value_AltSecShowUnitLabel, BOOLINT, 1009),
    QX_DIMLINE(Value_AltSecShowWhenThresholdEqual, BOOLINT, 1010),
    QX_DIMLINE(Value_AltSecShowWhenThresholdLess, BOOLINT, 1011),
    QX_DIMLINE(Value_AltSecShowZeroMasterUnit, BOOLINT, 1012),
    QX_DIMLINE(Value_AltShowDelimiter, BOOLINT, 1014),
    QX_DIMLINE(Value_AltShowMasterUnit, BOOLINT, 1015),
    QX_DIMLINE(Value_AltShowSubUnit, BOOLINT, 1016),
    QX_DIMLINE(Value_AltShowUnitLabel, BOOLINT, 1017),
    QX_DIMLINE(Value_AltShowWhenThresholdEqual, BOOLINT, 1018),
    QX_DIMLINE(Value_AltShowWhenThresholdLess, BOOLINT, 1019),
    QX_DIMLINE(Value_AltShowZeroMasterUnit, BOOLINT, 1020),
    QX_DIMLINE(Value_AngleLeadingZero, BOOLINT, 1024),
    QX_DIMLINE(Value_AngleMeasure, BOOLINT, 1025),
    QX_DIMLINE(Value_AngleTrailingZeros, BOOLINT, 1027),
    QX_DIMLINE(Value_RoundLSD, BOOLINT, 1028),
    QX_DIMLINE(Value_SecShowDelimiter, BOOLINT, 1030),
    QX_DIMLINE(Value_SecShowMasterUnit, BOOLINT, 1031),
    QX_DIMLINE(Value_SecShowSubUnit, BOOLINT, 1032),
    QX_DIMLINE(Value_SecShowTrailingZeros, BOOLINT, 1033),
    QX_DIMLINE(Value_SecShowUnitLabel, BOOLINT, 1034),
    QX_DIMLINE(Value_SecShowZeroMasterUnit, BOOLINT, 1035),
    QX_DIMLINE(Value_ShowDelimiter, BOOLINT, 1036),
    QX_DIMLINE(Value_ShowMasterUnit, BOOLINT, 1037),
    QX_DIMLINE(Value_ShowSubUnit, BOOLINT, 1038),
    QX_DIMLINE(Value_ShowTrailingZeros, BOOLINT, 1039),
    QX_DIMLINE(Value_ShowUnitLabel, BOOLINT, 1040),
    QX_DIMLINE(Value_ShowZeroMasterUnit, BOOLINT, 1041),
    QX_DIMLINE(Value_NoReduceFraction, BOOLINT, 1042),
    QX_DIMLINE(Value_NoReduceAltFraction, BOOLINT, 1043),
    QX_DIMLINE(Value_NoReduceTolFraction, BOOLINT, 1044),
    QX_DIMLINE(Value_ThousandsSeparator, BOOLINT, 1046),
    QX_DIMLINE(Value_ThousandsSpace, BOOLINT, 1047),
    QX_DIMLINE(Value_UseWorkingUnits, BOOLINT, 1054),
    QX_DIMLINE(Value_OrdDecrementReverse, BOOLINT, 1055),
    QX_DIMLINE(Value_OrdUseDatumValue, BOOLINT, 1056),
    QX_DIMLINE(Value_LabelLineSuppressAngle, BOOLINT, 1058),
    QX_DIMLINE(Value_LabelLineSuppressLength, BOOLINT, 1059),
    QX_DIMLINE(Value_LabelLineInvertLabels, BOOLINT, 1060),
    QX_DIMLINE(Value_NoReduceSecFraction, BOOLINT, 1061),
    QX_DIMLINE(Value_NoReduceAltSecFraction, BOOLINT, 1062),
    QX_DIMLINE(Value_NoReduceTolSecFraction, BOOLINT, 1063),
    QX_DIMLINE(Value_LabelLineAdjacentLabels, BOOLINT, 1064),
    QX_DIMLINE(Value_OrdFreeLocation, BOOLINT, 1065),
    QX_DIMLINE(Value_ShowZeroSubUnit, BOOLINT, 1078),
    QX_DIMLINE(Value_AltShowZeroSubUnit, BOOLINT, 1079),
    QX_DIMLINE(Value_SecShowZeroSubUnit, BOOLINT, 1080),
    QX_DIMLINE(Value_AltSecShowZeroSubUnit, BOOLINT, 1081),
    QX_DIMLINE(Value_SpaceAfterNonStackedFraction, BOOLINT, 1085),
    QX_DIMLINE(Value_SuperscriptLSD, BOOLINT, 1045),

    QX_DIMLINE(BallAndChain_Alignment, INTEGER, 101),
    QX_DIMLINE(BallAndChain_ChainTerminator, INTEGER, 102),
    QX_DIMLINE(BallAndChain_ChainType, INTEGER, 103),
    QX_DIMLINE(BallAndChain_ElbowLength, DOUBLE, 107),
    QX_DIMLINE(MLNote_ElbowLength, DOUBLE, 108),
    QX_DIMLINE(BallAndChain_Mode, INTEGER, 110),
    QX_DIMLINE(ExtensionLine_Color, COLOR, 201),
    QX_DIMLINE(ExtensionLine_Extend, DOUBLE, 202),
    QX_DIMLINE(ExtensionLine_Left, TEMPLATEFLAG, 204),
    QX_DIMLINE(ExtensionLine_LineStyle, LINESTYLE, 205),
    QX_DIMLINE(ExtensionLine_Offset, DOUBLE, 206),
    QX_DIMLINE(ExtensionLine_Right, TEMPLATEFLAG, 210),
    QX_DIMLINE(ExtensionLine_AngleChordAlign, TEMPLATEFLAG, 213),
    QX_DIMLINE(General_Alignment, INTEGER, 301),
    QX_DIMLINE(General_CenterMarkSize, DISTANCE, 302),
    QX_DIMLINE(General_Color, COLOR, 303),
    QX_DIMLINE(General_DimensionScale, DOUBLE, 304),
    QX_DIMLINE(General_DimStyleDescription, MSWCHAR, 305),
    QX_DIMLINE(General_DimStyleName, MSWCHAR, 306),
    QX_DIMLINE(General_Font, FONT, 307),
    QX_DIMLINE(General_LineStyle, LINESTYLE, 309),
    QX_DIMLINE(General_RadialMode, INTEGER, 313),
    QX_DIMLINE(General_ShowCenterMark, TEMPLATEFLAG, 315),
    QX_DIMLINE(General_Stacked, TEMPLATEFLAG, 316),
    QX_DIMLINE(ExtensionLine_Weight, WEIGHT, 212),
    QX_DIMLINE(General_StackOffset, DISTANCE, 317),
    QX_DIMLINE(General_Weight, WEIGHT, 318),
    QX_DIMLINE(General_FitOption, INTEGER, 319),
    QX_DIMLINE(MLNote_FrameType, INTEGER, 401),
    QX_DIMLINE(MLNote_Justification, INTEGER, 402),
    QX_DIMLINE(MLNote_VerticalJustification, INTEGER, 404),
    QX_DIMLINE(MLNote_TextRotation, INTEGER, 406),
    QX_DIMLINE(MLNote_HorAttachment, INTEGER, 407),
    QX_DIMLINE(MLNote_VerLeftAttachment, INTEGER, 408),
    QX_DIMLINE(MLNote_VerRightAttachment, INTEGER, 409),
    QX_DIMLINE(MLNote_LeftMargin, DOUBLE, 410),
    QX_DIMLINE(MLNote_LowerMargin, DOUBLE, 411),
    QX_DIMLINE(MLNote_FrameScale, DOUBLE, 413),
    QX_DIMLINE(Placement_Level, LEVEL, 502),
    QX_DIMLINE(Placement_TextPosition, INTEGER, 504),
    QX_DIMLINE(Placement_AnnotationScale, DOUBLE, 507),
    QX_DIMLINE(Symbol_DiameterChar, CHAR, 601),
    QX_DIMLINE(Symbol_DiameterFont, FONT, 602),
    QX_DIMLINE(Symbol_DiameterType, INTEGER, 603),
    QX_DIMLINE(Symbol_LowerPrefixChar, CHAR, 604),
    QX_DIMLINE(Symbol_LowerSuffixChar, CHAR, 605),
    QX_DIMLINE(Symbol_MainPrefixChar, CHAR, 606),
    QX_DIMLINE(Symbol_MainSuffixChar, CHAR, 607),
    QX_DIMLINE(Symbol_PlusMinusChar, CHAR, 608),
    QX_DIMLINE(Symbol_PlusMinusType, INTEGER, 609),
    QX_DIMLINE(Symbol_Prefix, TEMPLATEFLAG, 610),
    QX_DIMLINE(Symbol_PrefixCellName, MSWCHAR, 611),
    QX_DIMLINE(Symbol_PrefixChar, CHAR, 612),
    QX_DIMLINE(Symbol_PrefixFont, FONT, 613),
    QX_DIMLINE(Symbol_PrefixType, INTEGER, 614),
    QX_DIMLINE(Symbol_Suffix, TEMPLATEFLAG, 615),
    QX_DIMLINE(Symbol_SuffixCellName, MSWCHAR, 616),
    QX_DIMLINE(Symbol_SuffixChar, CHAR, 617),
    QX_DIMLINE(Symbol_SuffixFont, FONT, 618),
    QX_DIMLINE(Symbol_SuffixType, INTEGER, 619),
    QX_DIMLINE(Symbol_TolPrefixChar, CHAR, 620),
    QX_DIMLINE(Symbol_TolSuffixChar, CHAR, 621),
    QX_DIMLINE(Symbol_UpperPrefixChar, CHAR, 622),
    QX_DIMLINE(Symbol_UpperSuffixChar, CHAR, 623),
    QX_DIMLINE(Terminator_ArrowCellName, MSWCHAR, 701),
    QX_DIMLINE(Terminator_ArrowChar, CHAR, 702),
    QX_DIMLINE(Terminator_ArrowFont, FONT, 703),
    QX_DIMLINE(Terminator_ArrowType, INTEGER, 704),
    QX_DIMLINE(Terminator_Color, COLOR, 705),
    QX_DIMLINE(Terminator_DotCellName, MSWCHAR, 706),
    QX_DIMLINE(Terminator_DotChar, CHAR, 707),
    QX_DIMLINE(Terminator_DotFont, FONT, 708),
    QX_DIMLINE(Terminator_DotType, INTEGER, 709),
    QX_DIMLINE(Terminator_First, TEMPLATEFLAG, 710),
    QX_DIMLINE(Terminator_Height, DOUBLE, 711),
    QX_DIMLINE(Terminator_Joint, TEMPLATEFLAG, 712),
    QX_DIMLINE(Terminator_Left, TEMPLATEFLAG, 713),
    QX_DIMLINE(Terminator_LineStyle, LINESTYLE, 714),
    QX_DIMLINE(Terminator_MinLeader, DOUBLE, 715),
    QX_DIMLINE(Terminator_Mode, INTEGER, 716),
    QX_DIMLINE(Terminator_OriginCellName, MSWCHAR, 721),
    QX_DIMLINE(Terminator_OriginChar, CHAR, 722),
    QX_DIMLINE(Terminator_OriginFont, FONT, 723),
    QX_DIMLINE(Terminator_OriginType, INTEGER, 724),
    QX_DIMLINE(Terminator_Right, TEMPLATEFLAG, 728),
    QX_DIMLINE(Terminator_Arrowhead, INTEGER, 729),
    QX_DIMLINE(Terminator_StrokeCellName, MSWCHAR, 730),
    QX_DIMLINE(Terminator_StrokeChar, CHAR, 731),
    QX_DIMLINE(Terminator_StrokeFont, FONT, 732),
    QX_DIMLINE(Terminator_StrokeType, INTEGER, 733),
    QX_DIMLINE(Terminator_Weight, WEIGHT, 734),
    QX_DIMLINE(Terminator_Width, DOUBLE, 735),
    QX_DIMLINE(Terminator_Note, INTEGER, 736),
    QX_DIMLINE(Terminator_NoteType, INTEGER, 737),
    QX_DIMLINE(Terminator_NoteCellName, MSWCHAR, 738),
    QX_DIMLINE(Terminator_NoteChar, CHAR, 739),
    QX_DIMLINE(Terminator_NoteFont, FONT, 740),
    QX_DIMLINE(Text_ArcLengthSymbol, TEMPLATEFLAG, 801),
    QX_DIMLINE(Text_Color, COLOR, 805),
    QX_DIMLINE(Text_Height, DISTANCE, 809),
    QX_DIMLINE(Text_HorizontalMargin, DOUBLE, 811),
    QX_DIMLINE(Text_Justification, INTEGER, 812),
    QX_DIMLINE(Text_NoFitVertical, TEMPLATEFLAG, 814),
    QX_DIMLINE(Text_Vertical, TEMPLATEFLAG, 823),
    QX_DIMLINE(Text_VerticalMargin, DOUBLE, 824),
    QX_DIMLINE(Text_Weight, WEIGHT, 825),
    QX_DIMLINE(Text_Width, DISTANCE, 826),
    QX_DIMLINE(Text_TextStyleID, INTEGER, 828),
    QX_DIMLINE(Text_StackedFractionAlignment, INTEGER, 829),
    QX_DIMLINE(Text_StackedFractionType, INTEGER, 831),
    QX_DIMLINE(Text_StackedFractionScale, DOUBLE, 832),
    QX_DIMLINE(Text_Location, INTEGER, 835),
    QX_DIMLINE(Text_FrameType, INTEGER, 837),
    QX_DIMLINE(Text_InlineTextLift, DOUBLE, 838),
    QX_DIMLINE(Text_SuperscriptMode, INTEGER, 839),
    QX_DIMLINE(Tolerance_LowerValue, DISTANCE, 901),
    QX_DIMLINE(Tolerance_TextHorizontalMargin, DOUBLE, 905),
    QX_DIMLINE(Tolerance_TextScale, DOUBLE, 906),
    QX_DIMLINE(Tolerance_TextVerticalMargin, DOUBLE, 907),
    QX_DIMLINE(Tolerance_TextVerticalSeparation, DOUBLE, 908),
    QX_DIMLINE(Tolerance_UpperValue, DISTANCE, 909),
    QX_DIMLINE(Tolerance_Accuracy, ACCURACY, 910),
    QX_DIMLINE(Tolerance_SecAccuracy, ACCURACY, 911),
    QX_DIMLINE(Value_Accuracy, ACCURACY, 1001),
    QX_DIMLINE(Value_AltAccuracy, ACCURACY, 1002),
    QX_DIMLINE(Value_AltSecAccuracy, ACCURACY, 1004),
    QX_DIMLINE(Value_AltSecThreshold, DISTANCE, 1013),
    QX_DIMLINE(Value_AltThreshold, DISTANCE, 1021),
    QX_DIMLINE(Value_AngleFormat, INTEGER, 1023),
    QX_DIMLINE(Value_AnglePrecision, INTEGER, 1026),
    QX_DIMLINE(Value_SecAccuracy, ACCURACY, 1029),
    QX_DIMLINE(Value_UnitLabelMaster, MSWCHAR, 1049),
    QX_DIMLINE(Value_UnitLabelSecMaster, MSWCHAR, 1050),
    QX_DIMLINE(Value_UnitLabelSecSub, MSWCHAR, 1051),
    QX_DIMLINE(Value_UnitLabelSub, MSWCHAR, 1052),
    QX_DIMLINE(Value_OrdDatumValue, DISTANCE, 1057),
    QX_DIMLINE(Value_Format, INTEGER, 1066),
    QX_DIMLINE(Value_AltFormat, INTEGER, 1067),
    QX_DIMLINE(Value_SecFormat, INTEGER, 1068),
    QX_DIMLINE(Value_AltSecFormat, INTEGER, 1069),
    QX_DIMLINE(Value_AltThresholdComparison, INTEGER, 1070),
    QX_DIMLINE(Value_AltSecThresholdComparison, INTEGER, 1071),
    QX_DIMLINE(Value_ThousandsOpts, INTEGER, 1072),
    QX_DIMLINE(Value_LabelLineFormat, INTEGER, 1077),
    QX_DIMLINE(Value_DMSPrecisionMode, INTEGER, 1082),
    QX_DIMLINE(Value_RoundOff, DOUBLE, 1083),
    QX_DIMLINE(Value_SecRoundOff, DOUBLE, 1084),
};
#undef QX_DIMLINE

/* Every property of the host is dumped, each once. */
#define QX_DIMCOUNT(name, kind, number) +1
// DIMSTYLE_PROPERTIES applies the given macro to each of its entries, and every entry becomes +1,
// so a list of three would expand to 0 +1 +1 +1, which is 3. The arguments are ignored; only the
// number of entries matters.
constexpr size_t s_hostPropCount = 0 DIMSTYLE_PROPERTIES(QX_DIMCOUNT);
#undef QX_DIMCOUNT
// Stops the build when an entry is added to or removed from DIMSTYLE_PROPERTIES without the same
// change to the table. A count alone does not notice one row replaced by a copy of another, which
// is why the uniqueness check follows.
static_assert(sizeof(s_lines) / sizeof(s_lines[0]) == s_hostPropCount);

// Compares every row with every row, itself included. The cost is quadratic but falls on the
// compiler only, as consteval leaves nothing to do at run time.
consteval bool eachPropOnce()
{
    for (const DimStyleLine& a : s_lines)
    {
        int seen = 0;
        // Adds 1 for each row with the same property. A row always matches itself, so a unique
        // property ends at 1 and one listed twice ends at 2.
        for (const DimStyleLine& b : s_lines)
            seen += a.prop == b.prop;
        if (seen != 1)
            return false;
    }
    return true;
}
// With equal counts and no repeats, a property left out of the table would need a foreign one in
// its place, so the two assertions belong together and neither should be dropped alone.
static_assert(eachPropOnce());

/* These lines take the other separator than the one of their kind. */
constexpr DimStyleProp s_otherSeparator[] = {
    DIMSTYLE_PROP_Tolerance_Accuracy_ACCURACY,
    DIMSTYLE_PROP_General_DimStyleDescription_MSWCHAR,
    DIMSTYLE_PROP_General_DimStyleName_MSWCHAR,
    DIMSTYLE_PROP_Terminator_OriginCellName_MSWCHAR,
    DIMSTYLE_PROP_Text_TextStyleID_INTEGER,
};

// Picks the text between name and value in two steps: the kind gives the default, then a property
// in the exception list flips it. A height gives "DIMSTYLE_PROP_Text_Height_DISTANCE= 2.50000", a
// flag "DIMSTYLE_PROP_Text_Box_BOOLINT = 1". Anything that parses the dump has to accept both
// forms.
const char* separatorOf(const DimStyleLine& line)
{
    bool spaced = true;
    switch (line.kind)
    {
    case DIMSTYLE_KIND_INTEGER:
    case DIMSTYLE_KIND_DOUBLE:
    case DIMSTYLE_KIND_DISTANCE:
    // These four kinds have no space before the equals sign; every other kind keeps the spaced
    // form through the default.
    case DIMSTYLE_KIND_LINESTYLE: spaced = false; break;
    default: break;
    }
    for (DimStyleProp prop : s_otherSeparator)
        if (prop == line.prop)
            spaced = !spaced;
    return spaced ? " = " : "= ";
}

/* Reads the line's value and writes the line; nothing when the style cannot give it. */
void writeLine(FILE* stream, const DimensionStyle* style, DimensionType type, DgnModelP model,
               const DimStylePropMask* mask, const DimStyleLine& line)
{
    // One local for each value type the getters deliver, several of them shared: number serves
    // colour, font, weight and level, integer also line styles, small both characters and template
    // flags, real both doubles and distances. The print switch below must read the same local that
    // the read switch filled for that kind.
    bool   flag = false;
    Int32  integer = 0;
    UInt32 number = 0;
    UInt16 small = 0;
    UInt8  accuracy = 0;
    double real = 0;
    // Left without a starting value, since it is read only after the text getter has reported
    // success.
    MSWChar text[256];
    // Starts as an error, so a kind that calls no getter, such as NONE, leaves through the status
    // test and writes nothing.
    int status = QX_ERROR;
    switch (line.kind)
    {
    case DIMSTYLE_KIND_BOOLINT: status = qxDimStyle_getBoolIntProp(style, &flag, line.prop); break;
    case DIMSTYLE_KIND_INTEGER: status = qxDimStyle_getIntegerProp(style, &integer, line.prop); break;
    case DIMSTYLE_KIND_DOUBLE: status = qxDimStyle_getDoubleProp(style, &real, line.prop); break;
    // The only getter that is also given the model; a distance is read in relation to it, whereas
    // a plain double is not.
    case DIMSTYLE_KIND_DISTANCE: status = qxDimStyle_getDistanceProp(style, &real, model, line.prop); break;
    case DIMSTYLE_KIND_COLOR: status = qxDimStyle_getColorProp(style, &number, line.prop); break;
    case DIMSTYLE_KIND_FONT: status = qxDimStyle_getFontProp(style, &number, line.prop); break;
    case DIMSTYLE_KIND_WEIGHT: status = qxDimStyle_getWeightProp(style, &number, line.prop); break;
    case DIMSTYLE_KIND_LINESTYLE: status = qxDimStyle_getLineStyleProp(style, &integer, line.prop); break;
    case DIMSTYLE_KIND_CHAR: status = qxDimStyle_getCharProp(style, &small, line.prop); break;
    // The only use of the dimension type: a template flag is asked for that type, so dumps of one
    // style for two types can differ in these lines and in no others.
    case DIMSTYLE_KIND_TEMPLATEFLAG: status = qxDimStyle_getTemplateFlagProp(style, &small, type, line.prop); break;
    case DIMSTYLE_KIND_ACCURACY: status = qxDimStyle_getAccuracyProp(style, &accuracy, line.prop); break;
    // The limit passed is 255, one less than the array holds.
    case DIMSTYLE_KIND_MSWCHAR: status = qxDimStyle_getMSWCharProp(style, text, 255, line.prop); break;
    case DIMSTYLE_KIND_LEVEL: status = qxDimStyle_getLevelProp(style, &number, line.prop); break;
    case DIMSTYLE_KIND_NONE: break;
    }
    // Must come before any output, as the name is printed ahead of the value and could not be
    // taken back. A property that fails is passed over silently and the caller is not told.
    if (status != QX_SUCCESS)
        return;

    // the level line is written bare, whatever the mask says
    if (line.kind == DIMSTYLE_KIND_LEVEL)
    {
        // The name is spelled out here and equals the one in the table row; the separator function
        // is not consulted. The unsigned id is printed as signed, so 0xFFFFFFFF appears as -1.
        fprintf(stream, "DIMSTYLE_PROP_Placement_Level_LEVEL = %d\n", int(number));
        return;
    }

    // Starts unmarked, and the call's result is ignored: unless the call sets the flag, the value
    // is printed without parentheses.
    bool marked = false;
    qxDimStylePropMask_getPropertyBit(mask, line.prop, &marked);
    // Both strings hang on the same flag, so the parentheses always come in pairs. They enclose
    // the value alone: a marked flag line reads "DIMSTYLE_PROP_Text_Box_BOOLINT = (1)".
    const char* open = marked ? "(" : "";
    const char* close = marked ? ")" : "";
    // The line is written in three parts: this opening, the value in its kind's format, then the
    // closing parenthesis and newline. Nothing between them may return early, or the next property
    // would continue on the same line.
    fprintf(stream, "%s%s%s", line.name, separatorOf(line), open);
    switch (line.kind)
    {
    // Printed as a digit, never as a word, whatever the property means; even Tolerance_Mode and
    // MLNote_LeaderType, which are read as flags, show 0 or 1.
    case DIMSTYLE_KIND_BOOLINT: fprintf(stream, "%d", flag ? 1 : 0); break;
    case DIMSTYLE_KIND_INTEGER:
    case DIMSTYLE_KIND_LINESTYLE: fprintf(stream, "%d", integer); break;
    case DIMSTYLE_KIND_DOUBLE:
    // Five decimals are fixed, so 2.5 prints as 2.50000 and 0.000004 as 0.00000; a zero in the
    // dump does not prove that the stored value is zero.
    case DIMSTYLE_KIND_DISTANCE: fprintf(stream, "%.5lf", real); break;
    case DIMSTYLE_KIND_COLOR:
    case DIMSTYLE_KIND_FONT:
    // Unsigned, unlike the level line above: a value with the top bit set is shown as a large
    // positive number.
    case DIMSTYLE_KIND_WEIGHT: fprintf(stream, "%u", number); break;
    // Only the low byte of the 16-bit value is written, as a raw byte: 0x0041 gives "A" and 0x00D8
    // the single byte 0xD8. The cast to unsigned char makes the cut explicit and keeps the value
    // from turning negative.
    case DIMSTYLE_KIND_CHAR: fprintf(stream, "%c", int((unsigned char)small)); break;
    case DIMSTYLE_KIND_TEMPLATEFLAG: fprintf(stream, "%u", unsigned(small)); break;
    // Shown as the number stored in the byte, not as a character and not as a count of decimals
    // worked out from it.
    case DIMSTYLE_KIND_ACCURACY: fprintf(stream, "%d", int(accuracy)); break;
    // The wide text is converted to 8-bit by a temporary AString. It lives until the end of the
    // full expression, so the pointer stays valid while fprintf runs; keeping that pointer in a
    // variable for a later statement would leave it dangling.
    case DIMSTYLE_KIND_MSWCHAR: fprintf(stream, "%s", AString(text).GetCP()); break;
    // LEVEL has returned and NONE has failed the status test, so neither gets this far.
    default: break;
    }
    fprintf(stream, "%s\n", close);
}

} // namespace

// Walks the table once from top to bottom and leaves each line to writeLine. The stream belongs to
// the caller: it is neither flushed nor closed here, and write errors are not reported.
int qxDebug_dimensionStyle(FILE* stream, const DimensionStyle* style, DimensionType type, DgnModelP model,
                           const DimStylePropMask* mask)
{
    // Only the stream and the style are required here. The model and the mask are handed on as
    // they come, the model to the distance getter and the mask to the property bit query.
    if (!stream || !style)
        return QX_ERROR;
    for (const DimStyleLine& line : s_lines)
        writeLine(stream, style, type, model, mask, line);
    // Success means that the whole table was tried, not that anything was written: a style that
    // gives none of its properties leaves the stream untouched and still ends here.
    return QX_SUCCESS;
}
