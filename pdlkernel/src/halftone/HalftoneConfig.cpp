/*
 * Turns inking functions and dot orders into byte threshold matrices, one per ink, and keeps the
 * tables it hands out. A dot order comes from a matrix file or from one of three tiles built here.
 * The functions become counts of the cells that switch on at each level, and those levels are then
 * dealt out along the dot order. getDitheringMatrices runs this chain, starting by clearing the
 * previous tables. Callers get pointers into the handler's own vectors, so these last only until
 * the tables are replaced or cleared.
 */
#include "halftone/HalftoneConfig.h"

#include "halftone/HalftoneFiles.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <new>

namespace {

using Cell = std::pair<uint16_t, uint16_t>;

// A tile from its leading cells and a rank for every other cell (lower first, ties by position).
std::shared_ptr<DotOrderMatrix> tileFrom(uint16_t size, std::initializer_list<Cell> leading,
    uint64_t (*rank)(uint32_t row, uint32_t column))
{
    auto m = std::make_shared<DotOrderMatrix>();
    m->width = m->height = size;
    std::vector<bool> used(static_cast<size_t>(size) * size, false);
    // Leading cells are stored as given, so they must lie inside the tile and must not repeat: a
    // repeat would lengthen the list beyond one pair per cell.
    for (const Cell& c : leading) {
        m->cells.push_back(c.first);
        m->cells.push_back(c.second);
        used[static_cast<size_t>(c.first) * size + c.second] = true;
    }
    std::vector<std::pair<uint64_t, uint32_t>> rest;
    for (uint32_t i = 0; i < used.size(); ++i)
        if (!used[i])
            rest.emplace_back(rank(i / size, i % size), i);
    std::sort(rest.begin(), rest.end());
    for (const auto& r : rest) {
        m->cells.push_back(static_cast<uint16_t>(r.second / size));
        m->cells.push_back(static_cast<uint16_t>(r.second % size));
    }
    return m;
}

// Rank of a cell in the recursive 2 x 2 order (0,0), (1,1), (1,0), (0,1), coarsest level first,
// over a 32 x 32 tile whose first cell is (r0, c0).
uint64_t recursiveRank(uint32_t row, uint32_t column, uint32_t r0, uint32_t c0)
{
    const uint32_t r = (row + 32 - r0) % 32, c = (column + 32 - c0) % 32;
    uint64_t rank = 0;
    for (int level = 0; level < 5; ++level) {
        const uint32_t bit = 16u >> level;
        const uint32_t rb = (r & bit) ? 1 : 0, cb = (c & bit) ? 1 : 0;
        const uint32_t digit = rb == 0 && cb == 0 ? 0 : rb == 1 && cb == 1 ? 1 : rb == 1 ? 2 : 3;
        // The coarsest digit goes into the lowest bits, so consecutive ranks jump between
        // quadrants instead of filling one. Counted from the first cell, offset (16, 16) has rank
        // 1, (16, 0) rank 2, (0, 16) rank 3 and (8, 8) rank 4.
        rank |= static_cast<uint64_t>(digit) << (2 * level);
    }
    return rank;
}

uint64_t dispersedRank(uint32_t row, uint32_t column) { return recursiveRank(row, column, 11, 11); }

// Dots grow as rings around sixteen centres spread in the recursive order.
uint64_t clusteredRank(uint32_t row, uint32_t column)
{
    uint64_t best = UINT64_MAX;
    for (uint32_t cy = 4; cy < 32; cy += 8)
        for (uint32_t cx = 3; cx < 32; cx += 8) {
            // Distances wrap round the tile, so that dots stay whole across its edges: row 31 is 5
            // away from centre row 4, not 27.
            const uint32_t dr = std::min((row + 32 - cy) % 32, (cy + 32 - row) % 32);
            const uint32_t dc = std::min((column + 32 - cx) % 32, (cx + 32 - column) % 32);
            // Squared distance outweighs the centre's rank, which stays below 1,024, so dots grow
            // together. Centre (4, 11) has key 0 and its neighbour (4, 12) has key 65536, behind
            // all sixteen centres.
            const uint64_t key = (static_cast<uint64_t>(dr * dr + dc * dc) << 16) | recursiveRank(cy, cx, 4, 11);
            best = std::min(best, key);
        }
    return best;
}

// White-noise order: a fixed hash of the position.
uint64_t stochasticRank(uint32_t row, uint32_t column)
{
    // Row and column fill separate halves of the word, and each later step is reversible, so no
    // two cells share a rank.
    uint64_t x = (static_cast<uint64_t>(row) << 32 | column) + 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

} // namespace

std::shared_ptr<const DotOrderMatrix> builtInDotOrder(const std::string& name)
{
    static std::once_flag once;
    static std::map<std::string, std::shared_ptr<const DotOrderMatrix>> tiles;
    // The first call builds all three tiles while concurrent callers wait. Afterwards the map is
    // only read, and callers share the same constant tiles.
    std::call_once(once, [] {
        tiles["Stochastic"]
            = tileFrom(128, { { 56, 56 }, { 117, 115 }, { 119, 49 }, { 57, 112 }, { 86, 82 }, { 23, 25 } }, stochasticRank);
        tiles["Clustered"]
            = tileFrom(32, { { 4, 11 }, { 20, 27 }, { 20, 11 }, { 4, 27 }, { 12, 3 }, { 28, 19 } }, clusteredRank);
        tiles["Dispersed"] = tileFrom(32, {}, dispersedRank);
    });
    const auto it = tiles.find(name);
    return it == tiles.end() ? nullptr : it->second;
}

void buildThresholdMatrix(const DotOrderMatrix& order, const uint16_t* count, uint8_t* out, bool merge)
{
    const size_t cells = static_cast<size_t>(order.width) * order.height;
    std::memset(out, 255, cells);
    // Cells still waiting for a level. With merge, those of level 0 are carried into level 1:
    // counts of 2 and 3 give the first five cells the value 1, and 0 is never written.
    int64_t pending = merge ? count[0] : 0;
    size_t next = 0;
    for (int v = merge ? 1 : 0; v <= 254; ++v) {
        pending += count[v];
        // Counts that add up to more than the tile are cut off here; if they add up to less, the
        // remaining cells keep 255.
        for (; pending > 0 && next < cells; ++next, --pending)
            out[static_cast<size_t>(order.cells[2 * next]) * order.width + order.cells[2 * next + 1]]
                = static_cast<uint8_t>(v);
    }
}

QZ_HalftoneConfigHandler::QZ_HalftoneConfigHandler() = default;
QZ_HalftoneConfigHandler::~QZ_HalftoneConfigHandler() { clear(); }

void QZ_HalftoneConfigHandler::pointers(std::vector<std::vector<uint16_t>>& tables, std::vector<uint16_t*>& out)
{
    out.clear();
    for (auto& t : tables)
        out.push_back(t.data());
}

void QZ_HalftoneConfigHandler::clear()
{
    // Tables and their pointer lists are emptied together. The names stored by setParameter stay,
    // so the next getDitheringMatrices call can still use them.
    m_inking.clear();
    m_inkingPointers.clear();
    m_sampleCount = 0;
    m_levelCounts.clear();
    m_levelPointers.clear();
    m_levelCount = 0;
    m_thresholds.clear();
    m_thresholdPointers.clear();
}

int QZ_HalftoneConfigHandler::setParameter(const char* name, const char* value)
{
    if (!name || !value)
        return UnknownName;
    const std::string n = name, v = value;
    if (n == "DitheringFileName")
        m_ditheringFileName = v;
    else if (n == "InkingFunctionFileName")
        m_inkingFunctionFileName = v;
    else if (n == "DitheringMatrixName" && (v == "Stochastic" || v == "Clustered" || v == "Dispersed"))
        m_ditheringMatrixName = v;
    else
        return UnknownName;
    return Ok;
}

int QZ_HalftoneConfigHandler::setInkingFunctions(const uint16_t* const* tables, uint8_t inkCount, uint16_t sampleCount)
{
    try {
        // The copy is completed before the member changes, so running out of memory leaves the
        // previous functions in place.
        std::vector<std::vector<uint16_t>> copy;
        for (int k = 0; k < inkCount; ++k)
            copy.emplace_back(tables[k], tables[k] + sampleCount);
        m_inking = std::move(copy);
    } catch (const std::bad_alloc&) {
        return NoMemory;
    }
    pointers(m_inking, m_inkingPointers);
    m_sampleCount = sampleCount;
    // Old counts must go, because computeLevelCounts keeps whatever it finds. Counts meant for new
    // functions have to be set after them.
    m_levelCounts.clear();
    m_levelPointers.clear();
    m_levelCount = 0;
    return Ok;
}

int QZ_HalftoneConfigHandler::setLevelCounts(const uint16_t* const* tables, uint8_t inkCount, uint16_t levelCount)
{
    try {
        std::vector<std::vector<uint16_t>> copy;
        for (int k = 0; k < inkCount; ++k)
            copy.emplace_back(tables[k], tables[k] + levelCount);
        m_levelCounts = std::move(copy);
    } catch (const std::bad_alloc&) {
        return NoMemory;
    }
    pointers(m_levelCounts, m_levelPointers);
    m_levelCount = levelCount;
    return Ok;
}

int QZ_HalftoneConfigHandler::loadInkingFunctions(uint8_t requested)
{
    if (!m_inkingFunctionFileName.empty()) {
        InkingFile file;
        const int read = readInkingFunctionFile(m_inkingFunctionFileName, file);
        // Only a file that cannot be opened stops here. After a syntax error, the functions
        // already read are still installed if there are enough, and the error is returned at the
        // end.
        if (read == CannotOpen)
            return read;
        std::vector<std::vector<uint16_t>> f = std::move(file.functions);
        if (f.size() < requested)
            return TooFew;
        // For a single ink, a file of exactly four functions supplies its fourth, and a file of
        // another size its first.
        if (requested == 1)
            f = { f.size() == 4 ? f[3] : f[0] };
        else if (requested == 3)
            f.resize(3);
        m_inking = std::move(f);
        pointers(m_inking, m_inkingPointers);
        m_sampleCount = static_cast<uint16_t>(file.sampleCount);
        m_levelCounts.clear();
        m_levelPointers.clear();
        return read;
    }
    if (!m_inking.empty())
        return Ok;
    // The built-in function is a straight ramp: entry 1 is 512, entry 254 is 65280, and the ends
    // are set to 0 and 65535.
    std::vector<uint16_t> f(256);
    f[0] = 0;
    for (int j = 1; j <= 254; ++j)
        f[j] = static_cast<uint16_t>(256 * (j + 1));
    f[255] = 65535;
    m_inking.assign(4, f);
    pointers(m_inking, m_inkingPointers);
    m_sampleCount = 256;
    return Ok;
}

int QZ_HalftoneConfigHandler::resampleInkingFunctions()
{
    if (m_sampleCount >= 256)
        return Ok;
    // Fewer than two samples give nothing to interpolate between.
    if (m_sampleCount < 2)
        return Syntax;
    const int n = m_sampleCount;
    // The number of levels from one sample to the next. With 17 samples it is 16, so level 24 lies
    // at position 1.5, halfway between samples 1 and 2.
    const float x = 256.0f / static_cast<float>(n - 1);
    for (auto& f : m_inking) {
        std::vector<uint16_t> g(256);
        g[0] = f[0];
        // Position 255 / x falls just short of the last sample, so the end value is copied, not
        // interpolated.
        g[255] = f[n - 1];
        for (int l = 1; l <= 254; ++l) {
            const float pos = static_cast<float>(l) / x;
            const int i = std::min(static_cast<int>(pos), n - 2);
            const float frac = pos - static_cast<float>(i);
            g[l] = static_cast<uint16_t>(static_cast<float>(f[i]) + (static_cast<float>(f[i + 1]) - f[i]) * frac + 0.5f);
        }
        f = std::move(g);
    }
    pointers(m_inking, m_inkingPointers);
    m_sampleCount = 256;
    return Ok;
}

int QZ_HalftoneConfigHandler::computeLevelCounts(uint16_t height, uint16_t width)
{
    if (!m_levelCounts.empty())
        return Ok;
    m_levelCount = static_cast<uint16_t>(m_sampleCount - 1);
    const float x = static_cast<float>(static_cast<uint32_t>(height) * width) / 65535.0f;
    for (const auto& f : m_inking) {
        std::vector<uint16_t> count(m_levelCount);
        count[0] = static_cast<uint16_t>(std::trunc(static_cast<float>(f[1]) * x + 0.5f));
        double running = count[0];
        for (int j = 1; j < m_levelCount; ++j) {
            // Subtracting the cells already given from the rounded running total keeps rounding
            // errors from adding up. For a 128 x 128 tile and the built-in ramp, x is about 0.25:
            // level 0 gets 128 cells, level 1 gets 192 - 128 = 64, and all 255 counts add up to
            // 16384.
            count[j] = static_cast<uint16_t>(std::trunc(static_cast<double>(static_cast<float>(f[j + 1]) * x) + 0.5 - running));
            running += count[j];
        }
        m_levelCounts.push_back(std::move(count));
    }
    pointers(m_levelCounts, m_levelPointers);
    return Ok;
}

int QZ_HalftoneConfigHandler::getInkingFunctions(uint16_t**& tables, uint8_t& inkCount, uint16_t& sampleCount)
{
    int r = Ok;
    // inkCount is first read as the number wanted and later overwritten with the number held.
    if (m_inking.empty()) {
        r = loadInkingFunctions(inkCount);
        if (r == Ok)
            r = resampleInkingFunctions();
    }
    tables = m_inkingPointers.empty() ? nullptr : m_inkingPointers.data();
    inkCount = static_cast<uint8_t>(m_inking.size());
    sampleCount = m_sampleCount;
    return r;
}

int QZ_HalftoneConfigHandler::getLevelCounts(uint16_t**& tables, uint8_t& inkCount, uint16_t& levelCount)
{
    tables = m_levelPointers.empty() ? nullptr : m_levelPointers.data();
    inkCount = static_cast<uint8_t>(m_levelCounts.size());
    levelCount = m_levelCount;
    return Ok;
}

int QZ_HalftoneConfigHandler::getDitheringMatrices(uint8_t r, uint16_t& height, uint16_t& width, uint8_t**& matrices)
{
    clear();
    matrices = nullptr;
    if (r != 1 && r != 3 && r != 4)
        return TooFew;
    // Dot orders per ink, cyan, magenta, yellow, black.
    std::array<std::shared_ptr<const DotOrderMatrix>, 4> orders;
    int count = r, read = Ok;
    if (!m_ditheringFileName.empty()) {
        DitheringFile file;
        read = readDitheringMatrixFile(m_ditheringFileName, file);
        count = file.matricesRead;
        for (int c = 0; c < 4; ++c)
            orders[c] = file.matrices[c];
    } else {
        const auto tile = builtInDotOrder(m_ditheringMatrixName);
        if (!tile)
            return UnknownName;
        orders.fill(tile);
    }
    // This test precedes the reader's result, so a file with too few matrices gives TooFew even
    // when it also has a syntax error.
    if (count < r)
        return TooFew;
    if (read != Ok)
        return read;
    // A single ink takes the black order, except that a file with exactly three matrices supplies
    // its cyan one.
    std::vector<std::shared_ptr<const DotOrderMatrix>> chosen;
    if (r == 4)
        chosen = { orders[0], orders[1], orders[2], orders[3] };
    else if (r == 3)
        chosen = { orders[0], orders[1], orders[2] };
    else
        chosen = { count == 3 && !m_ditheringFileName.empty() ? orders[0] : orders[3] };
    const auto& sized = r == 4 && orders[3] ? orders[3] : r == 1 ? chosen[0] : orders[0];
    if (!sized)
        return TooFew;
    height = sized->height;
    width = sized->width;
    // One height and width serve all inks, so the chosen orders must agree on them. Each must also
    // be complete, because buildThresholdMatrix reads a pair for every cell it fills.
    for (const auto& o : chosen)
        if (!o || o->height != height || o->width != width || o->cells.size() != 2u * height * width)
            return o ? Syntax : TooFew;
    int result = loadInkingFunctions(r);
    if (result == Ok)
        result = resampleInkingFunctions();
    if (result == Ok && m_inking.size() < r)
        result = TooFew;
    if (result == Ok)
        result = computeLevelCounts(height, width);
    if (result != Ok)
        return result;
    try {
        for (int i = 0; i < r; ++i) {
            // Yellow and a lone ink use merge, so their matrices contain no 0, while those of the
            // other inks can.
            m_thresholds.emplace_back(static_cast<size_t>(height) * width);
            buildThresholdMatrix(*chosen[i], m_levelPointers[static_cast<size_t>(i)], m_thresholds.back().data(),
                i == 2 || r == 1);
        }
    } catch (const std::bad_alloc&) {
        return NoMemory;
    }
    for (auto& t : m_thresholds)
        m_thresholdPointers.push_back(t.data());
    matrices = m_thresholdPointers.data();
    return Ok;
}
