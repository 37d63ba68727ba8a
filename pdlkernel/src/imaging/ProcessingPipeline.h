#pragma once
// Stages of an image's processing, run band by band, and the reader of the source lines a band
// needs.
#include "imaging/ImagingInterfaces.h"

#include <deque>
#include <vector>

class ProcessingPipeline {
public:
    ProcessingPipeline() = default;
    virtual ~ProcessingPipeline() = default;

    void clearStages();
    // 0 for an empty pointer (nothing added), else 1.
    int addStage(const PtrOf<IProcessing>& stage);
    // Runs the input through every active stage. 1, or the failing stage's answer.
    int runBand(PtrOf<IRasterBuffer> input, PtrOf<IRasterBuffer>& output, PtrOf<CBA_IBase> parameters);
    // Runs the stages from the most recent one with pending output on, with the drain input.
    int drainPending(PtrOf<IRasterBuffer> drain, PtrOf<IRasterBuffer>& output, PtrOf<CBA_IBase> parameters);
    void abortStages();
    int noPendingStage() const { return m_pending.empty() ? 1 : 0; }

    size_t stageCount() const { return m_stages.size(); }
    IProcessing* stage(size_t i) const { return m_stages[i].stage.raw(); }
    bool active(size_t i) const { return m_stages[i].active != 0; }
    int failedStage() const { return m_failedStage; }

private:
    struct Entry {
        PtrOf<IProcessing> stage;
        int32_t active { 1 };
    };
    int runFrom(size_t first, PtrOf<IRasterBuffer> input, PtrOf<IRasterBuffer>& output, PtrOf<CBA_IBase>& parameters);
    void reactivate();

    std::vector<Entry> m_stages;
    std::vector<int32_t> m_recorded;
    int32_t m_failedStage { 0 };
    std::deque<int32_t> m_pending;
};

class SourceBandReader {
public:
    SourceBandReader();
    ~SourceBandReader() { release(); }

    // 1 when the image answers IBitmapRead, 2 when not. An empty image throws CBA_NullObject.
    int setSource(const PtrOf<QZ_I_ImageElement>& image);
    int getBitmapReader(PtrOf<IBitmapRead>& out) const;
    PtrOf<QZ_I_ImageElement> image() const { return m_image; }
    void configure(int firstBand, int lastBand, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    // The band raster, holding the next lines when there were any left.
    PtrOf<IRasterBuffer> readNextBand();
    // The bytes one band raster may take for the limits; kept as the budget.
    uint32_t getMemoryNeed(IParameterSet& limits);
    void release();

    int32_t endLine() const { return m_endLine; }
    int32_t nextLine() const { return m_nextLine; }
    int32_t linesPerRead() const { return m_linesPerRead; }
    uint32_t budget() const { return m_budget; }

private:
    int32_t m_firstPixel { 0 }, m_firstLine { 0 }, m_endPixel { 0 }, m_endLine { 0 }, m_nextLine { 0 };
    int32_t m_linesPerRead { 0 };
    int32_t m_firstBand { 0 }, m_lastBand { 0 };
    uint32_t m_budget { 100000 };
    PtrOf<IBitmapRead> m_reader;
    PtrOf<IRasterBuffer> m_band;
    PtrOf<QZ_I_ImageElement> m_image;
};
