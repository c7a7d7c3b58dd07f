// The main job's conform run over two named cells with unmatched components, with the cell
// component switches set in the server configuration: each cell and each unmatched
// component stops once and the run reaches its summary.
#include <filesystem>
#include <fstream>
#include <string>
#include <gtest/gtest.h>
#include "common/commandOutput.h"
#include "common/tempFolder.h"

namespace {

namespace fs = std::filesystem;

std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

TEST(MainJob, NamedCellsWithUnmatchedComponentsStopOnceEach)
{
    const fs::path root = fs::path(QM_TEST_SOURCE_DIR) / ".." / "..";
    const fs::path runner = QM_RUNNER_PATH;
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
    for (const char* variable : {"_QUILLMARSH_CHECK_CELLCOMPONENTS", "_QUILLMARSH_ALLOW_UNKNOWN_CONFORMING_CELLS"})
    {
        SCOPED_TRACE(variable);
        qmtest::TempFolder out(variable);
        const fs::path     install = out.path() / "install";
        for (const char* sub : {"client", "bin", "Log Files"})
            fs::create_directories(install / sub);
        fs::copy(root / "examples" / "server", install / "server", fs::copy_options::recursive);
        std::ofstream(install / "server" / "Config" / "Global Configuration.cfg", std::ios::app)
            << variable << " = 1\n";
        const fs::path drawing = out.path() / "cells.dgn";
        ASSERT_EQ(0, std::system((quoted(runner) + " convert " + quoted(fs::path(QM_TEST_SOURCE_DIR) / "namedCells.dgn.txt") +
                                  " " + quoted(drawing))
                                     .c_str()));
        const std::string cmd =
            "cd " + quoted(root) + " && QUILLMARSH_SERVER_DIR=" + quoted(install / "server" / "") +
            " QUILLMARSH_CLIENT_DIR=" + quoted(install / "client" / "") +
            " QUILLMARSH_CLIENT_BIN_PATH=" + quoted(install / "bin" / "") +
            " QUILLMARSH_LOG_FILE_DIR=" + quoted(install / "Log Files") +
            " _QUILLMARSH_DISCIPLINES_DIR=" + quoted(root / "examples" / "standard" / "") + " " + quoted(runner) +
            " --strict MS_INITAPPS -il " + quoted(out.path() / "cells.log") + " " + quoted(drawing) +
            " --answers examples/conform.script 2>/dev/null | grep -v '^qmhost: '";
        int               status = -1;
        const std::string printed = qmtest::commandOutput("bash -o pipefail -c \"" + cmd + "\"", &status);
        EXPECT_EQ(0, status);
        EXPECT_EQ(expected, printed);
    }
}

} // namespace
