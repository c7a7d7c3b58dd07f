// The main job's conform run over two named cells with unmatched components, with each cell
// component switch set: each cell and each unmatched component stops once and the run
// reaches its summary.
#include <filesystem>
#include <fstream>
#include <string>
#include <gtest/gtest.h>
#include "common/commandOutput.h"
#include "common/tempFolder.h"

namespace {

namespace fs = std::filesystem;

// Single quotes make the shell take the path as one word, blanks included; the path itself must
// hold no single quote, which would end the word early.
std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

TEST(MainJob, NamedCellsWithUnmatchedComponentsStopOnceEach)
{
    const fs::path root = fs::path(QM_TEST_SOURCE_DIR) / ".." / "..";
    const fs::path runner = QM_RUNNER_PATH;
    // The listing shows just the unmatched elements: cells 1 and 4 and their components 3 and 5,
    // which gives the 4 unmatched features. Each cell has two components, so 2 + 2 x 2 = 6
    // elements are checked, and the 2 matched ones do not appear.
    const char*    expected = "Unmatched Cell Feature:\n"
                              "Name: 'WINDOW'; Level: 'KERB'; Cell Scale: 1 x 1 x 1 (unscaled); Type: Graphic Cell; "
                              "Cell Components: 2\n"
                              "Element ID: 1\n"
                              "Unmatched Linear component of Graphic Cell 'WINDOW':\n"
                              "Level: 'FOO'; Colour: 1; Style: 0; Weight: 1; No Fill\n"
                              "Element ID: 3\n"
                              "Unmatched Cell Feature:\n"
                              "Name: 'GATE'; Level: 'CL'; Cell Scale: 1 x 1 x 1 (unscaled); Type: Graphic Cell; "
                              "Cell Components: 2\n"
                              "Element ID: 4\n"
                              "Unmatched Linear component of Graphic Cell 'GATE':\n"
                              "Level: 'FOO'; Colour: 2; Style: 0; Weight: 2; No Fill\n"
                              "Element ID: 5\n"
                              "End of design file.\n\n"
                              "4 unmatched feature(s)\n0 changed\n0 ignored\n\n";
    // Built once outside the loop, since both switches must give the same text. The drawing's path
    // is formed here as in the command, because the output repeats it in the heading and the
    // summary.
    const std::string lines = std::string("== ") + (fs::path(QM_TEST_SOURCE_DIR) / "namedCells.dgn.txt").string() + "\n" + expected +
                              (fs::path(QM_TEST_SOURCE_DIR) / "namedCells.dgn.txt").string() +
                              ": 6 element(s) checked, 2 matched, 4 unmatched, 0 ignored\n";
    for (const char* variable : {"_QUILLMARSH_CHECK_CELLCOMPONENTS", "_QUILLMARSH_ALLOW_UNKNOWN_CONFORMING_CELLS"})
    {
        SCOPED_TRACE(variable);
        qmtest::TempFolder out(variable);
        // The assignment before bash sets the switch for that one process, so it does not carry
        // over into the next pass. Standard error is dropped and plays no part in the comparison.
        const std::string  cmd = std::string(variable) + "=1 bash " + quoted(root / "scripts" / "check-drawing.sh") + " --bin " +
                                quoted(runner.parent_path()) + " --out " + quoted(out.path()) + " " +
                                quoted(root / "examples" / "standard" / "Example") + " ROADS,BUILDINGS " +
                                quoted(fs::path(QM_TEST_SOURCE_DIR) / "namedCells.dgn.txt") + " 2>/dev/null";
        // Starts at a failing value, so a status that is never filled in cannot pass for success.
        int               status = -1;
        const std::string printed = qmtest::commandOutput(cmd, &status);
        EXPECT_EQ(0, status);
        // Compares the whole text, so a second stop at the same element fails as surely as a
        // missing summary.
        EXPECT_EQ(lines, printed);
    }
}

} // namespace
