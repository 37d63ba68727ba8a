// The pipeline's band run with scripted stages, the source band reader's budget and bands, and
// the processor pool.
#include "imaging/ProcessingPipeline.h"
#include "imaging/QZ_C_ImageProcessor.h"
#include "imaging/tests/ImagingTestSupport.h"
#include "scaling/ImageProcessorPool.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>

using namespace imagingtest;

namespace {

// Answers the scripted results in turn (then 1), passes its input on (or its own raster with the
// scripted flags), and logs "name:flags" per call.
class ScriptedStage : public CBA_BaseComponent, public IProcessing {
public:
    // Stages are made only here, since the constructor is private. The log is held by reference,
    // so the string must outlive the stage; the tests declare it ahead of the pipeline for that
    // reason.
    static PtrOf<IProcessing> make(const char* name, std::string& log, std::deque<int> answers = {},
        std::deque<int> outFlags = {})
    {
        auto* s = new ScriptedStage(name, log, std::move(answers), std::move(outFlags));
        return PtrOf<IProcessing>(static_cast<IProcessing*>(s));
    }
    CBA_FORWARD_IBASE(CBA_BaseComponent)
    void FinalRelease() override { delete this; }

    uint32_t process(PtrOf<IRasterBuffer> input, PtrOf<IRasterBuffer>& output, PtrOf<CBA_IBase>) override
    {
        // The flags are noted before the output is set, so an entry shows what the stage was
        // handed. A stage behind one that answered a raster with flags 4 logs 4, whatever band the
        // run began with.
        m_log += m_name + ":" + std::to_string(input->GetState()) + " ";
        if (!m_outFlags.empty()) {
            // A raster of its own is needed here: setting the flags on the shared input would
            // change the band the caller still holds. Once the scripted flags run out, the stage
            // goes back to passing its input on.
            RasterBuffer::create(output, 12, 1, 1, 1, 8, 4, 2);
            output->SetState(m_outFlags.front());
            m_outFlags.pop_front();
        } else {
            output = input;
        }
        int answer = 1;
        if (!m_answers.empty()) {
            answer = m_answers.front();
            m_answers.pop_front();
        }
        // An answer of -1 is kept for throwing. It is taken off the script first, so a later call
        // would go on with the next answer; the log entry has been written by then too.
        if (answer == -1)
            throw CBA_Exception("stage failed", 77);
        return static_cast<uint32_t>(answer);
    }
    void reset() override { m_log += m_name + ":reset "; }

private:
    ScriptedStage(const char* name, std::string& log, std::deque<int> answers, std::deque<int> outFlags)
        : m_name(name), m_log(log), m_answers(std::move(answers)), m_outFlags(std::move(outFlags))
    {
        RegisterInterface(IProcessing::iid(), static_cast<IProcessing*>(this), "IProcessing");
    }
    std::string m_name;
    std::string& m_log;
    std::deque<int> m_answers, m_outFlags;
};

// The raster has the same layout as the one a scripted stage makes, so only the flags tell two
// bands apart.
PtrOf<IRasterBuffer> bandWithFlags(int flags)
{
    PtrOf<IRasterBuffer> b;
    RasterBuffer::create(b, 12, 1, 1, 1, 8, 4, 2);
    b->SetState(flags);
    return b;
}

// Stage b answers 9 at first, meaning that it has more output to give. The band still goes on to
// c, and the drain then enters at b, not at a: "b:2 c:2" is added with no second "a". This time b
// answers 1, so nothing is pending any more and the second drain answers 1 without calling a
// stage.
TEST(ProcessingPipelineTest, PendingOutputIsDrainedFromItsStage)
{
    std::string log;
    ProcessingPipeline p;
    // A null stage is refused with 0 and takes no place, so a, b and c below stand at 0, 1 and 2.
    EXPECT_EQ(0, p.addStage(PtrOf<IProcessing>()));
    EXPECT_EQ(0u, p.stageCount());
    p.addStage(ScriptedStage::make("a", log));
    p.addStage(ScriptedStage::make("b", log, { 9, 1 }));
    p.addStage(ScriptedStage::make("c", log));
    PtrOf<IRasterBuffer> out;
    EXPECT_EQ(1, p.runBand(bandWithFlags(1), out, PtrOf<CBA_IBase>()));
    EXPECT_EQ(0, p.noPendingStage());
    EXPECT_EQ(1, p.drainPending(bandWithFlags(2), out, PtrOf<CBA_IBase>()));
    EXPECT_EQ(1, p.noPendingStage());
    EXPECT_EQ(1, p.drainPending(bandWithFlags(2), out, PtrOf<CBA_IBase>()));
    EXPECT_EQ("a:1 b:1 c:1 b:2 c:2 ", log);
}

TEST(ProcessingPipelineTest, FailuresAndFinishedStages)
{
    // The failed stage is counted from 1, so b, the second one, is 2, while active() counts from
    // 0. In both cases b logs before it fails and c gets no band. Only the exception resets the
    // stages, and it resets c as well, though c had not run.
    struct Case {
        const char* name;
        std::deque<int> bAnswers;
        int result, failed;
        const char* log;
    } const cases[] = {
        { "a stage failure ends the run", { 4 }, 4, 2, "a:1 b:1 " },
        { "an exception counts as its code and resets the stages", { -1 }, 77, 2,
            "a:1 b:1 a:reset b:reset c:reset " },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string log;
        ProcessingPipeline p;
        p.addStage(ScriptedStage::make("a", log));
        p.addStage(ScriptedStage::make("b", log, c.bAnswers));
        p.addStage(ScriptedStage::make("c", log));
        PtrOf<IRasterBuffer> out;
        EXPECT_EQ(c.result, p.runBand(bandWithFlags(1), out, PtrOf<CBA_IBase>()));
        EXPECT_EQ(c.failed, p.failedStage());
        EXPECT_EQ(c.log, log);
        // A failure does not switch stages off: all three can take part in the next run.
        for (size_t i = 0; i < 3; ++i)
            EXPECT_TRUE(p.active(i));
    }
    // A stage that produced the last band of its image sits out until the image ends.
    std::string log;
    ProcessingPipeline p;
    // The single run uses only the first scripted flags, 4, so b is handed a band marked 4
    // although the run was given 1.
    p.addStage(ScriptedStage::make("a", log, {}, { 4, 2 }));
    p.addStage(ScriptedStage::make("b", log));
    PtrOf<IRasterBuffer> out;
    p.runBand(bandWithFlags(1), out, PtrOf<CBA_IBase>());
    EXPECT_TRUE(p.active(0)); // the run ended with flags 4: recorded stages active again
    EXPECT_EQ("a:1 b:4 ", log);
}

TEST(SourceBandReaderTest, BudgetLinesPerReadAndBandFlags)
{
    SourceBandReader r;
    // Before an image and a window it reads nothing, and still answers its band.
    PtrOf<IRasterBuffer> empty = r.readNextBand();
    ASSERT_TRUE(empty);
    EXPECT_EQ(0, empty->GetLines());
    EXPECT_THROW(r.setSource(PtrOf<QZ_I_ImageElement>()), CBA_NullObject);
    ParameterSet* raw = ParameterSet::create();
    PtrOf<IParameterSet> none(raw);
    // With no limits in the set the reader falls back on a budget of 400000 bytes, which the next
    // check relies on.
    EXPECT_EQ(400000u, r.getMemoryNeed(*none));
    MemoryImage* m = nullptr;
    auto image = MemoryImage::create(3, 3, 1, 1000, 20, &m);
    ASSERT_EQ(1, r.setSource(image));
    r.configure(1, 1, 0, 0, 1000, 20);
    // A line of 1000 one-bit pixels takes 125 bytes, 128 when padded, and three inks make 384;
    // 400000 / 384 gives 1041 whole lines. The image's height of 20 does not cap the figure.
    EXPECT_EQ(1041, r.linesPerRead());

    // Flag 1 marks the first band, 2 a band in between and 4 the last, so a single band that is
    // both has 1 + 4 = 5. The first and last switches tell whether the window begins or ends the
    // image: with first 0 the opening band gets 2 instead of 1, and with last 0 the closing band
    // gets 2 instead of 4.
    struct Case {
        const char* name;
        int first, last, lines, perReadWidth;
        std::vector<std::pair<int, int>> bands; // lines, flags
    } const cases[] = {
        { "ten lines, four a read", 1, 1, 10, 100, { { 4, 1 }, { 4, 2 }, { 2, 4 } } },
        { "three lines in one read", 1, 1, 3, 100, { { 3, 5 } } },
        { "not the first window", 0, 1, 10, 100, { { 4, 2 }, { 4, 2 }, { 2, 4 } } },
        { "neither first nor last", 0, 0, 6, 100, { { 4, 2 }, { 2, 2 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SourceBandReader reader;
        PtrOf<IParameter> p;
        Parameter::create(p);
        ParameterSet* set = ParameterSet::create();
        PtrOf<IParameterSet> limits(set);
        // 8-bit grey, 100 pixels: 100 bytes a line; a budget of 400 bytes reads four lines.
        for (auto [name, value] : { std::pair { "MaxNumberOfLines", 4 }, { "MaxNumberOfPixelsPerLine", 100 },
                 { "MaxNumberOfInks", 1 } }) {
            p->Init(name, 1, 1);
            p->SetInteger(0, value);
            set->addParameter(p);
        }
        // 4 lines x 100 pixels x 1 ink gives 400 bytes, which replaces the default budget.
        EXPECT_EQ(400u, reader.getMemoryNeed(*limits));
        auto grey = MemoryImage::create(11, 1, 8, 100, 40);
        reader.setSource(grey);
        reader.configure(c.first, c.last, 0, 5, 100, 5 + c.lines);
        for (auto [lines, flags] : c.bands) {
            PtrOf<IRasterBuffer> b = reader.readNextBand();
            EXPECT_EQ(lines, b->GetLines());
            EXPECT_EQ(flags, b->GetState());
        }
        EXPECT_EQ(5 + c.lines, reader.nextLine());
    }
}

// The pool goes by address alone here, so two plain ints can serve as images. It answers 1 for a
// new processor, 3 for one it already holds, 4 for a release and 6 for an image it does not know.
TEST(ImageProcessorPoolTest, OneProcessorPerImageUntilReleased)
{
    GreyColourStage::Installed stage;
    ImageProcessorPool pool;
    int a = 0, b = 0;
    PtrOf<QZ_I_ImageProcessor> first, again;
    // Starting from -1 shows that the pool writes the state itself.
    int32_t state = -1;
    EXPECT_EQ(1, pool.acquireProcessor(&a, first, state));
    EXPECT_EQ(0, state);
    ASSERT_TRUE(first);
    EXPECT_EQ(3, pool.acquireProcessor(&a, again, state));
    EXPECT_EQ(first.raw(), again.raw());
    EXPECT_EQ(3, pool.setProcessorState(&a, 1));
    EXPECT_EQ(6, pool.setProcessorState(&b, 1));
    EXPECT_EQ(3, pool.acquireProcessor(&a, again, state));
    EXPECT_EQ(1, state);
    EXPECT_EQ(4, pool.releaseProcessor(&a));
    EXPECT_EQ(6, pool.releaseProcessor(&a));
    EXPECT_EQ(1, pool.acquireProcessor(&a, again, state));
    // The handle named first still holds the old processor, so its memory cannot be used again and
    // a different address does prove a new object.
    EXPECT_NE(first.raw(), again.raw());
    pool.clearProcessors();
    EXPECT_EQ(0u, pool.entryCount());
    EXPECT_EQ(1, pool.acquireProcessor(&a, again, state));
    // A new processor is given its memory limits: one line of 21,600 pixels and four inks.
    EXPECT_GT(ImageProcessorPool::configureProcessor(PtrOf<CBA_IBase>(again.raw())), 4 * 21600);
    // Null gets the fixed figure 1190000, while a component that takes no memory limits gets 0.
    EXPECT_EQ(1190000, ImageProcessorPool::configureProcessor(PtrOf<CBA_IBase>()));
    auto image = MemoryImage::create(11, 1, 8, 4, 4); // no memory receiver
    EXPECT_EQ(0, ImageProcessorPool::configureProcessor(PtrOf<CBA_IBase>(static_cast<CBA_IBase*>(image.raw()))));
}

} // namespace
