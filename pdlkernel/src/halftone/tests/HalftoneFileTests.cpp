// The halftone text files, written at test time: inking functions brought to 256 samples,
// dithering matrices turned into threshold matrices, and the files' syntax errors.
#include "halftone/HalftoneConfig.h"
#include "halftone/HalftoneFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <unistd.h>

namespace {

// Writes small halftone text files to a temporary directory and checks what the readers and the
// configuration handler make of them. The builder functions compose valid files with mixed
// spelling, spacing and line breaks, while the error tests hold short broken texts. Good files go
// through the handler, which turns them into 256-entry tables or threshold matrices; the error
// tests call the readers directly and compare result codes. The directory must outlive the
// reading, as its destructor deletes the files.
struct TempDir {
    std::filesystem::path path;
    TempDir()
    {
        // Process id and test name keep parallel runs apart. Two of these alive in one test would
        // share a directory, and the first to go would delete the other's files. The name comes
        // from the running test, so an instance has to be created inside one.
        path = std::filesystem::temp_directory_path()
            / ("qel_halftone_" + std::to_string(::getpid()) + "_"
                + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(path);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    std::string write(const char* name, const std::string& text)
    {
        const auto p = path / name;
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before its path is handed to a reader. Binary mode keeps the line ends as
        // written.
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }
};

// A file's text and what its reader answers for it.
struct FileCase {
    const char* name;
    std::string text;
    // 0 for a file that is read, 2 for a syntax error.
    int result;
};

// Each case's text, written as NAME and read into a fresh record, gives its result; a file that
// does not exist gives 1.
template <typename Record>
void expectReadResults(int (*read)(const std::string&, Record&), const char* name, std::span<const FileCase> cases)
{
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        Record f;
        EXPECT_EQ(c.result, read(dir.write(name, c.text), f));
    }
    Record f;
    EXPECT_EQ(1, read(std::string("/nonexistent/") + name, f));
}

std::string inkingFile(int functions, int samples, const std::string& extra = "")
{
    // Function k rises to (k + 1) / functions of full scale, so the tables differ and a mix-up
    // would show. With 4 functions and 17 samples, sample 1 of the first is 65535 / 16 = 4095,
    // then 4095 / 4 = 1023. At least two samples are needed, or the divisor is zero.
    std::string s = "# inking functions\nInking functions number: " + std::to_string(functions)
        + "\nSAMPLES NUMBER: " + std::to_string(samples) + "\n" + extra + "Inking functions table:\n";
    for (int k = 0; k < functions; ++k) {
        s += "  (";
        for (int j = 0; j < samples; ++j)
            s += std::to_string(j * 65535 / (samples - 1) * (k + 1) / functions) + (j + 1 < samples ? ", " : ")\n");
    }
    return s + "under color removal rate: 40\n";
}

TEST(HalftoneFileTest, InkingFunctionsAreResampledTo256)
{
    TempDir dir;
    QZ_HalftoneConfigHandler h;
    ASSERT_EQ(0, h.setParameter("InkingFunctionFileName", dir.write("ink.txt", inkingFile(4, 17)).c_str()));
    uint16_t** tables = nullptr;
    uint8_t inks = 4;
    uint16_t samples = 0;
    ASSERT_EQ(0, h.getInkingFunctions(tables, inks, samples));
    ASSERT_EQ(4, inks);
    ASSERT_EQ(256, samples);
    // The same file read without resampling gives the 17 original samples to compare with.
    InkingFile raw;
    ASSERT_EQ(0, readInkingFunctionFile((dir.path / "ink.txt").string(), raw));
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(raw.functions[k][0], tables[k][0]);
        // Sample 16 would fall on entry 256, one past the table, so the last entry has to hold it.
        EXPECT_EQ(raw.functions[k][16], tables[k][255]);
        EXPECT_EQ(raw.functions[k][1], tables[k][16]); // 256 / 16 entries per old step
        // Entry 24 lies halfway between samples 1 and 2; the margin of 1 allows for integer
        // rounding.
        EXPECT_NEAR((raw.functions[k][1] + raw.functions[k][2]) / 2.0, tables[k][24], 1.0);
    }
}

std::string blackUsage()
{
    // 256 values broken over 16 lines, so the reader has to follow the list across line ends to
    // find the next key.
    std::string s = "black ink usage table: (";
    for (int i = 0; i < 255; ++i)
        s += std::to_string(i) + (i % 16 == 15 ? ",\n" : ", ");
    return s + "255)\n";
}

TEST(HalftoneFileTest, InkingFileErrors)
{
    // The two numbers must come before the table because they give its shape. The last two cases
    // are good files: they show that keys the reader does not use are passed over.
    const FileCase cases[] = {
        { "trailing characters after a number", "Inking functions number: 4x\n", 2 },
        { "table before the numbers", "Inking functions table: (1, 2)\n", 2 },
        { "text after a closing parenthesis",
            "Inking functions number: 1\nsamples number: 2\n"
            "Inking functions table: (0, 65535) extra\n",
            2 },
        { "a value with trailing characters",
            "Inking functions number: 1\nsamples number: 2\n"
            "Inking functions table: (0, 655q5)\n",
            2 },
        { "no colon", "Inking functions number 4\n", 2 },
        { "colon first", ": 4\n", 2 },
        { "black ink usage table read over", inkingFile(1, 2, blackUsage()), 0 },
        { "good file with an unknown key", inkingFile(2, 3, "printer name: plotter\n"), 0 },
    };
    expectReadResults(readInkingFunctionFile, "ink.txt", cases);
}

std::string matrixFile(const char* colours[], int count)
{
    std::string s = "# two by two\n";
    for (int i = 0; i < count; ++i) {
        // Parentheses and blanks around the numbers, either a comma or a blank inside a cell, and
        // a list that goes on in an indented line are all accepted forms.
        s += std::string(colours[i]) + "Dithering Matrix Height, Width: (2), ( 2 )\n";
        s += std::string(colours[i]) + "dithering matrix: (0,0) (1 1)\n   (1, 0) (0 ,1)\n";
    }
    // The dollar sign ends the reading; the line after it has no colon and would otherwise be a
    // syntax error.
    return s + "$\nthis line is never read\n";
}

TEST(HalftoneFileTest, DitheringFileBecomesThresholdMatrices)
{
    TempDir dir;
    // The entry without a colour name serves the fourth ink: without it, four inks are refused
    // below.
    const char* colours[] = { "cyan ", "magenta ", "yellow ", "" };
    QZ_HalftoneConfigHandler h;
    ASSERT_EQ(0, h.setParameter("DitheringFileName", dir.write("dither.txt", matrixFile(colours, 4)).c_str()));
    uint16_t height = 0, width = 0;
    uint8_t** m = nullptr;
    ASSERT_EQ(0, h.getDitheringMatrices(4, height, width, m));
    ASSERT_EQ(2, height);
    ASSERT_EQ(2, width);
    // Built-in functions over four cells: the cells switch on at levels 30, 94, 158 and 222, in
    // the dot order (0,0), (1,1), (1,0), (0,1).
    for (int k = 0; k < 4; ++k) {
        // At level j, (j + 1) / 64 of the four cells are due. The first half cell is reached at j
        // = 31, so the first threshold is 30, the last level that leaves the cell empty; the
        // others follow in steps of 64. The matrix is stored row by row, so cell (1,1) is entry 3
        // and cell (1,0) entry 2.
        EXPECT_EQ(30, m[k][0]) << k;
        EXPECT_EQ(94, m[k][3]) << k;
        EXPECT_EQ(158, m[k][2]) << k;
        EXPECT_EQ(222, m[k][1]) << k;
    }
    // Cyan, magenta and yellow only: four inks are too many, one ink takes cyan.
    QZ_HalftoneConfigHandler cmy;
    cmy.setParameter("DitheringFileName", dir.write("cmy.txt", matrixFile(colours, 3)).c_str());
    EXPECT_EQ(16, cmy.getDitheringMatrices(4, height, width, m));
    EXPECT_EQ(0, cmy.getDitheringMatrices(1, height, width, m));
}

TEST(HalftoneFileTest, DitheringFileErrors)
{
    // A continuation line must be indented: the same cells are accepted after blanks but not from
    // the first column. Cells count from zero, so a 1 by 2 tile has just (0,0) and (0,1).
    const FileCase cases[] = {
        { "malformed cell", "dithering matrix height, width: 1, 2\ndithering matrix: (0,0) (0;1)\n", 2 },
        { "continuation starting with a parenthesis",
            "dithering matrix height, width: 1, 2\n"
            "dithering matrix: (0,0)\n(0,1)\n",
            2 },
        { "cell outside the tile", "dithering matrix height, width: 1, 2\ndithering matrix: (0,0) (3,1)\n", 2 },
        { "size that is not two numbers", "dithering matrix height, width: 1\n", 2 },
        { "matrix before its size", "black dithering matrix: (0,0)\n", 2 },
        { "good one-cell black matrix", "BLACK dithering matrix height, width: 1, 1\nBlack Dithering Matrix: (0,0)\n",
            0 },
    };
    expectReadResults(readDitheringMatrixFile, "d.txt", cases);
}

} // namespace
