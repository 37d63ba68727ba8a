/*
 * Runs an image through a chain of stages one band at a time, and reads the source lines that feed
 * it. SourceBandReader refills one raster and marks it with a state: 1 starts the image, 2 is the
 * middle, 4 ends it, 5 does both. runBand passes that raster along the active stages, each taking
 * the output of the one before. The same states tell the pipeline when to record the active stages
 * and when to switch finished ones back on. A stage that answers 9 has output left, which
 * drainPending fetches.
 */
#include "imaging/ProcessingPipeline.h"

#include "framework/Parameter.h"
#include "framework/RasterBuffer.h"

#include <algorithm>

void ProcessingPipeline::clearStages()
{
    for (Entry& e : m_stages)
        e.stage.release();
    m_stages.clear();
    // The recorded numbers index m_stages, so they must go with it; reactivate would otherwise
    // reach past the end of the emptied array.
    m_recorded.clear();
    m_pending.clear();
    m_failedStage = 0;
}

int ProcessingPipeline::addStage(const PtrOf<IProcessing>& stage)
{
    if (!stage)
        return 0;
    PtrOf<IProcessing> held = stage; // the pointer may live in this array
    m_stages.push_back(Entry { std::move(held), 1 });
    return 1;
}

void ProcessingPipeline::reactivate()
{
    for (int32_t n : m_recorded)
        m_stages[static_cast<size_t>(n - 1)].active = 1;
}

void ProcessingPipeline::abortStages()
{
    for (Entry& e : m_stages)
        if (e.active)
            e.stage->reset();
    reactivate();
}

int ProcessingPipeline::runFrom(size_t first, PtrOf<IRasterBuffer> input, PtrOf<IRasterBuffer>& output,
    PtrOf<CBA_IBase>& parameters)
{
    PtrOf<IRasterBuffer> current = input;
    for (size_t i = first; i < m_stages.size(); ++i) {
        Entry& e = m_stages[i];
        if (!e.active)
            continue;
        PtrOf<IRasterBuffer> out;
        int answer;
        try {
            answer = static_cast<int>(e.stage->process(current, out, parameters));
        } catch (const CBA_Exception& x) {
            // Failed stages count from 1. Reactivating before the reset brings back the stages
            // that had already finished this image, so they are reset too.
            m_failedStage = static_cast<int32_t>(i + 1);
            reactivate();
            for (Entry& s : m_stages)
                if (s.active)
                    s.stage->reset();
            return x.code();
        }
        if (answer == 9) {
            // Answer 9 is a success with more output to come. Later stages land in front: if
            // entries 0 and 2 both answer 9, entry 2 is drained before entry 0 sends it more.
            m_pending.push_front(static_cast<int32_t>(i));
        } else if (answer != 1) {
            m_failedStage = static_cast<int32_t>(i + 1);
            reactivate();
            return answer;
        }
        // A stage whose output ends the image is skipped from here on, its input going straight to
        // the next stage, until reactivate.
        if (out && (out->GetState() == 4 || out->GetState() == 5))
            e.active = 0;
        current = out;
    }
    output = current;
    if (current && (current->GetState() == 4 || current->GetState() == 5))
        reactivate();
    return 1;
}

int ProcessingPipeline::runBand(PtrOf<IRasterBuffer> input, PtrOf<IRasterBuffer>& output, PtrOf<CBA_IBase> parameters)
{
    const int flags = input->GetState();
    if (flags == 1 || flags == 5) {
        m_recorded.clear();
        for (size_t i = 0; i < m_stages.size(); ++i)
            if (m_stages[i].active)
                m_recorded.push_back(static_cast<int32_t>(i + 1));
    }
    return runFrom(0, input, output, parameters);
}

int ProcessingPipeline::drainPending(PtrOf<IRasterBuffer> drain, PtrOf<IRasterBuffer>& output,
    PtrOf<CBA_IBase> parameters)
{
    if (m_pending.empty())
        return 1;
    const size_t from = static_cast<size_t>(m_pending.front());
    m_pending.pop_front();
    return runFrom(from, drain, output, parameters);
}

// ------------------------------------------------------------------ source band reader

SourceBandReader::SourceBandReader()
{
    RasterBuffer::create(m_band, 12, 0, 0, 0, 0, 0, 2);
    if (m_band)
        m_band->SetState(5);
}

void SourceBandReader::release()
{
    m_image.release();
    m_band.release();
    m_reader.release();
}

int SourceBandReader::setSource(const PtrOf<QZ_I_ImageElement>& image)
{
    PtrOf<QZ_I_ImageElement> held = image;
    // Dereferenced before anything is stored, so an empty image throws with the old image and
    // reader still in place.
    QZ_I_ImageElement& element = *held;
    m_image = held;
    m_reader.release();
    return queryAs(element, IBitmapRead::iid(), m_reader);
}

int SourceBandReader::getBitmapReader(PtrOf<IBitmapRead>& out) const
{
    out = m_reader;
    return out ? 1 : 0;
}

// Takes one byte per pixel and ink, with each row rounded up to 4 bytes. With none of the limits
// set, 4 inks of 100000 pixels and 1 line give 400000. configure divides this budget, so call it
// first or the initial budget applies.
uint32_t SourceBandReader::getMemoryNeed(IParameterSet& limits)
{
    auto read = [&](const char* name, int32_t missing) {
        PtrOf<IParameter> p;
        Parameter::create(p);
        if (limits.GetParameter(name, p) != 1)
            return missing;
        return p->GetInteger(0);
    };
    const int64_t lines = read("MaxNumberOfLines", 1), pixels = read("MaxNumberOfPixelsPerLine", 100000),
                  inks = read("MaxNumberOfInks", 4);
    // Counts from the caller: computed in 64 bits and held to what the budget can express.
    const int64_t need = inks * ((pixels + 3) / 4) * lines * 4;
    m_budget = need < 0 ? 0u : need > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(need);
    return m_budget;
}

void SourceBandReader::configure(int firstBand, int lastBand, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    m_firstPixel = x0;
    m_firstLine = m_nextLine = y0;
    m_endPixel = x1;
    m_endLine = y1;
    m_firstBand = firstBand;
    m_lastBand = lastBand;
    m_linesPerRead = 1;
    if (!m_image)
        return;
    m_reader.release();
    if (queryAs(*m_image, IBitmapRead::iid(), m_reader) != 1 || !m_reader)
        return;
    const int64_t components = sourceComponents(*m_reader), bits = m_reader->GetBitsPerComponent();
    const int64_t width = static_cast<int64_t>(x1) - x0;
    const int64_t lineBytes = bits == 1 ? (width + 7) / 8 : width;
    const int64_t bytesPerLine = components * 4 * ((lineBytes + 3) / 4);
    // Three 8-bit components of 101 pixels take 3 * 104 = 312 bytes, so a budget of 100000 reads
    // 320 lines at a time. The lower bound of 1 keeps reading moving when a single line exceeds
    // the budget.
    if (bytesPerLine > 0)
        m_linesPerRead = static_cast<int32_t>(std::clamp<int64_t>(m_budget / bytesPerLine, 1, INT32_MAX));
}

PtrOf<IRasterBuffer> SourceBandReader::readNextBand()
{
    if (m_band && m_reader && m_linesPerRead != 0 && m_nextLine < m_endLine) {
        const bool first = m_firstBand == 1 && m_nextLine == m_firstLine;
        const int32_t n = std::min(m_linesPerRead, m_endLine - m_nextLine);
        m_reader->ReadLines(m_band, n, m_firstPixel, m_nextLine, m_endPixel - m_firstPixel);
        m_band->SetPosition(m_firstPixel, m_nextLine);
        m_nextLine += n;
        if (m_lastBand == 1 && m_nextLine >= m_endLine)
            m_band->SetState(first ? 5 : 4);
        else
            m_band->SetState(first ? 1 : 2);
    }
    return m_band;
}
