// Active parameters through the typed pairs, the annotation-scale lock, and the views.
#include <cmath>
#include <functional>
#include "host/testingDgnFile.h"
#include "mdlParams.h"
#include "mdlView.h"
#include "qxParams.h"
#include "qxTChar.h"
#include "scanFixture.h"

using namespace scantest;

namespace {

// Sets active parameters through the typed qxParams functions and reads them back, then does the
// same for the annotation-scale lock and for view flags and rotations. A parameter number belongs
// to one kind of value, and a function of another kind must refuse it. The tests fill the output
// with a marker value before a call that should fail, so that any write to it shows. Parameters,
// locks and views live in the host rather than in the drawing, so TearDown resets them before the
// base fixture closes down.
class ParamsTest : public ScanDrawing
{
protected:
    void TearDown() override
    {
        hostTesting::resetActiveParams();
        mdlParams_setLock(520, false);
        hostTesting::resetViews();
        ScanDrawing::TearDown();
    }
};

TEST_F(ParamsTest, EachKindRoundTripsAndRefusesNumbersOfAnotherKind)
{
    // A row pairs a parameter of the function's own kind with one of another kind. The three
    // functions take the number as an argument, so one set of them serves the accepted, the
    // refused and the unknown number.
    struct Case
    {
        const char* kind;
        int param, otherKind;
        std::function<int(int)> set;
        std::function<bool(int)> readsBack;   /* the get succeeded with the value set */
        std::function<bool(int)> untouched;   /* a failed get left the output alone */
    };
    // Some functions in the table capture this value and the point by reference, so both are
    // declared before the table and live as long as it does.
    LineStyleParams style{};
    style.modifiers = 1;
    style.scale = 2.5;
    const DPoint3d point{1.5, -2, 3};
    // The values are chosen to show a mix-up of kinds: -3 does not fit an unsigned number, and
    // 0xFFFFFFFE, 4294967294, is above the largest 32-bit int. The doubles have exact binary
    // forms, so comparing them with == is sound.
    const Case cases[] = {
        {"double", ACTIVEPARAM_TEXTSLANT, ACTIVEPARAM_COLOR,
         [](int p) { return qxParams_setActiveDouble(-12.5, p); },
         [](int p) { double v = 0; return qxParams_getActiveDouble(&v, p) == 0 && v == -12.5; },
         [](int p) { double v = 7; return qxParams_getActiveDouble(&v, p) == MDLERR_BADARG && v == 7; }},
        {"double by pointer", ACTIVEPARAM_TEXTHEIGHT, ACTIVEPARAM_CELLNAME,
         [](int p) { double v = 250; return qxParams_setActiveDoublePtr(&v, p); },
         [](int p) { double v = 0; return qxParams_getActiveDouble(&v, p) == 0 && v == 250; },
         [](int p) { double v = 7; return qxParams_getActiveDouble(&v, p) == MDLERR_BADARG && v == 7; }},
        {"signed", ACTIVEPARAM_LINESTYLE, ACTIVEPARAM_COLOR,
         [](int p) { return qxParams_setActiveInteger(-3, p); },
         [](int p) { int v = 0; return qxParams_getActiveInteger(&v, p) == 0 && v == -3; },
         [](int p) { int v = 7; return qxParams_getActiveInteger(&v, p) == MDLERR_BADARG && v == 7; }},
        {"unsigned", ACTIVEPARAM_COLOR, ACTIVEPARAM_LINESTYLE,
         [](int p) { return qxParams_setActiveUInteger(0xFFFFFFFEu, p); },
         [](int p) { unsigned v = 0; return qxParams_getActiveUInteger(&v, p) == 0 && v == 0xFFFFFFFEu; },
         [](int p) { unsigned v = 7; return qxParams_getActiveUInteger(&v, p) == MDLERR_BADARG && v == 7; }},
        {"unsigned by pointer", ACTIVEPARAM_FONT, ACTIVEPARAM_ANGLE,
         [](int p) { unsigned v = 42; return qxParams_setActiveUIntegerPtr(&v, p); },
         [](int p) { unsigned v = 0; return qxParams_getActiveUInteger(&v, p) == 0 && v == 42; },
         [](int p) { unsigned v = 7; return qxParams_getActiveUInteger(&v, p) == MDLERR_BADARG && v == 7; }},
        {"point", ACTIVEPARAM_SCALE, ACTIVEPARAM_ANGLE,
         [&](int p) { return qxParams_setActiveDPoint3d(&point, p); },
         [&](int p) { DPoint3d v{}; return qxParams_getActiveDPoint3d(&v, p) == 0 && v.x == 1.5 && v.y == -2 && v.z == 3; },
         [](int p) { DPoint3d v{7, 7, 7}; return qxParams_getActiveDPoint3d(&v, p) == MDLERR_BADARG && v.x == 7; }},
        {"line style", ACTIVEPARAM_LINESTYLEPARAMS, ACTIVEPARAM_SCALE,
         [&](int p) { return qxParams_setActiveLineStyleParams(&style, p); },
         [](int p) {
             LineStyleParams v{};
             return qxParams_getActiveLineStyleParams(&v, p) == 0 && v.modifiers == 1 && v.scale == 2.5;
         },
         [](int p) {
             LineStyleParams v{};
             // The marker differs from the 2.5 stored earlier, so a get that wrote the real value,
             // or cleared the struct, would be noticed.
             v.scale = 7;
             return qxParams_getActiveLineStyleParams(&v, p) == MDLERR_BADARG && v.scale == 7;
         }},
        {"text", ACTIVEPARAM_TEXTSTYLE, ACTIVEPARAM_FONT,
         [](int p) { return qxParams_setActiveTChar(TEXT("Notes"), p); },
         [](int p) { TChar v[16] = {}; return qxParams_getActiveTChar(v, 15, p) == 0 && qxTChar_strcmp(v, TEXT("Notes")) == 0; },
         [](int p) { TChar v[16] = TEXT("x"); return qxParams_getActiveTChar(v, 15, p) == MDLERR_BADARG; }},
    };
    // The order matters: the value has to be set before it can be read back. The number of another
    // kind is then tried for writing and for reading.
    for (const Case& k : cases)
    {
        EXPECT_EQ(0, k.set(k.param)) << k.kind;
        EXPECT_TRUE(k.readsBack(k.param)) << k.kind;
        EXPECT_EQ(MDLERR_BADARG, k.set(k.otherKind)) << k.kind;
        EXPECT_TRUE(k.untouched(k.otherKind)) << k.kind;
        // 9999 belongs to no kind, so each getter must refuse it just as it refuses a number of
        // the wrong kind.
        EXPECT_TRUE(k.untouched(9999)) << k.kind;
    }
    /* a refused set stored nothing */
    unsigned colour = 0;
    EXPECT_EQ(0, qxParams_getActiveUInteger(&colour, ACTIVEPARAM_COLOR));
    EXPECT_EQ(0xFFFFFFFEu, colour);
}

TEST_F(ParamsTest, NullPointersAreRefused)
{
    // A null pointer gives QX_ERROR, not the MDLERR_BADARG used for a wrong parameter number, so
    // callers can tell the two mistakes apart.
    EXPECT_EQ(QX_ERROR, qxParams_getActiveTChar(nullptr, 10, ACTIVEPARAM_CELLNAME));
    EXPECT_EQ(QX_ERROR, qxParams_getActiveWChar(nullptr, 10, ACTIVEPARAM_CELLNAME));
    EXPECT_EQ(QX_ERROR, qxParams_getActiveChar(nullptr, 10, ACTIVEPARAM_CELLNAME));
    EXPECT_EQ(QX_ERROR, qxParams_setActiveTChar(nullptr, ACTIVEPARAM_CELLNAME));
    EXPECT_EQ(QX_ERROR, qxParams_setActiveChar(nullptr, ACTIVEPARAM_CELLNAME));
    EXPECT_EQ(QX_ERROR, qxParams_getActiveDouble(nullptr, ACTIVEPARAM_ANGLE));
    EXPECT_EQ(QX_ERROR, qxParams_setActiveDoublePtr(nullptr, ACTIVEPARAM_ANGLE));
    EXPECT_EQ(QX_ERROR, qxParams_getActiveInteger(nullptr, ACTIVEPARAM_LINESTYLE));
    EXPECT_EQ(QX_ERROR, qxParams_getActiveUInteger(nullptr, ACTIVEPARAM_COLOR));
    EXPECT_EQ(QX_ERROR, qxParams_setActiveUIntegerPtr(nullptr, ACTIVEPARAM_COLOR));
    EXPECT_EQ(QX_ERROR, qxParams_getActiveDPoint3d(nullptr, ACTIVEPARAM_SCALE));
    EXPECT_EQ(QX_ERROR, qxParams_setActiveDPoint3d(nullptr, ACTIVEPARAM_SCALE));
    EXPECT_EQ(QX_ERROR, qxParams_getActiveLineStyleParams(nullptr, ACTIVEPARAM_LINESTYLEPARAMS));
    EXPECT_EQ(QX_ERROR, qxParams_setActiveLineStyleParams(nullptr, ACTIVEPARAM_LINESTYLEPARAMS));
}

TEST_F(ParamsTest, TextIsCutToTheCallersSize)
{
    // The accented letter takes two bytes here. The space after \xA9 also ends the escape; a
    // letter such as d directly behind it would be read as another hex digit.
    ASSERT_EQ(0, qxParams_setActiveChar("Caf\xC3\xA9 door", ACTIVEPARAM_CELLNAME));   // 8-bit text in the host's code page
    WChar wide[16];
    // For wide text the size counts characters without the terminator: 4 yields all four letters
    // of the word, and the null goes into a fifth place. The buffer must therefore be at least one
    // larger than the size passed.
    EXPECT_EQ(0, qxParams_getActiveWChar(wide, 4, ACTIVEPARAM_CELLNAME));
    EXPECT_STREQ(L"Caf\u00e9", wide);
    char narrow[16];
    EXPECT_EQ(0, qxParams_getActiveChar(narrow, 16, ACTIVEPARAM_CELLNAME));
    EXPECT_STREQ("Caf\xC3\xA9 door", narrow);
    // For 8-bit text the size includes the terminator. Three letters, two bytes for the accented
    // one and the null make 6, which is more than 5, so the text is cut before the accented letter
    // and not in the middle of it.
    EXPECT_EQ(0, qxParams_getActiveChar(narrow, 5, ACTIVEPARAM_CELLNAME));   // "é" does not fit whole
    EXPECT_STREQ("Caf", narrow);
    TChar text[8];
    // TChar text follows the wide rule: 3 gives three characters plus a terminator.
    EXPECT_EQ(0, qxParams_getActiveTChar(text, 3, ACTIVEPARAM_CELLNAME));
    EXPECT_EQ(0, qxTChar_strcmp(text, TEXT("Caf")));
    // A refused text get empties the output, whereas the numeric getters leave theirs as it was.
    EXPECT_EQ(MDLERR_BADARG, qxParams_getActiveWChar(wide, 4, ACTIVEPARAM_COLOR));
    EXPECT_STREQ(L"", wide);
}

TEST_F(ParamsTest, AnnotationScaleLockNeedsTheLockAndTheModelsFlag)
{
    for (bool lock : {false, true})
        for (bool flag : {false, true})
        {
            // Both switches are set again on each turn, so a result does not depend on the
            // combination tried before it.
            mdlParams_setLock(520, lock);
            ASSERT_TRUE(hostTesting::setAnnotationScale(model, flag, 50));
            EXPECT_EQ(lock && flag, qxParams_getActiveAnnotationScaleLock()) << lock << flag;
        }
    // The loop ends with lock and flag both on, so the false that follows is due to the closed
    // file alone.
    mdlSystem_closeDesignFile();
    EXPECT_FALSE(qxParams_getActiveAnnotationScaleLock());
}

TEST_F(ParamsTest, ViewsGiveFlagsAndRotationsWhileOpen)
{
    ViewFlags flags{{1, 2, 3}};
    RotMatrix turned{{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}};
    ASSERT_TRUE(hostTesting::setView(3, true, &turned, &flags));
    ASSERT_TRUE(hostTesting::setView(5, false, nullptr, nullptr));
    // View numbers start at 0 and 8 is past the last, so the host refuses to set it.
    EXPECT_FALSE(hostTesting::setView(8, true, nullptr, nullptr));
    ViewFlags got{{9, 9, 9}};
    EXPECT_EQ(SUCCESS, mdlView_getFlags(&got, 3));
    EXPECT_EQ(2u, got.words[1]);
    // The successful call above has overwritten the markers, so they are put back before the calls
    // that must leave them alone.
    got = ViewFlags{{9, 9, 9}};
    // One closed view and a number beyond either end: all three must fail without touching the
    // output.
    for (int view : {5, -1, 8})
    {
        EXPECT_NE(SUCCESS, mdlView_getFlags(&got, view)) << view;
        EXPECT_EQ(9u, got.words[0]) << view;
    }
    RotMatrix m{};
    EXPECT_EQ(SUCCESS, mdlRMatrix_fromView(&m, 3, false));
    // Passing false gives the matrix turned over its diagonal: row 0, column 1 now holds what the
    // view has in row 1, column 0, which is -1 and not 1.
    EXPECT_EQ(-1, m.form3d[0][1]);             // the transpose
    EXPECT_EQ(SUCCESS, mdlRMatrix_fromView(&m, 0, true));
    EXPECT_EQ(1, m.form3d[2][2]);
    EXPECT_NE(SUCCESS, mdlRMatrix_fromView(&m, 5, true));
}

} // namespace
