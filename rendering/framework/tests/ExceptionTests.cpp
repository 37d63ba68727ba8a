#include <gtest/gtest.h>

#include <dlfcn.h>

#include <exception>
#include <memory>
#include <string>

#include "quorb/Exceptions.h"

namespace {

using namespace quorb;

TEST(QuorbExceptions, NullMessagesAndFixedTexts)
{
    EXPECT_STREQ(SystemException().Message(), "Unknown exception");
    EXPECT_STREQ(InvalidOperationException().Message(), "Unknown exception");
    EXPECT_STREQ(nio::BufferException().Message(), "Unknown exception");
    EXPECT_STREQ(InvalidCastException("a", "b").Message(), "Invalid cast");
    const ArgumentNullException key("key");
    EXPECT_STREQ(key.Message(), "Unknown exception");
    EXPECT_STREQ(key.ArgumentName(), "key");
    EXPECT_EQ(key.SystemError(), 0);
}

TEST(QuorbExceptions, SystemTextForCodeUnlessMessageGiven)
{
    const SystemException fromCode(2u, nullptr, nullptr);
    EXPECT_STREQ(fromCode.Message(), "The system cannot find the file specified.\r\n");
    EXPECT_EQ(fromCode.SystemError(), 2);
    const SystemException withMessage(5u, "MapViewOfFile failed!", nullptr);
    EXPECT_STREQ(withMessage.Message(), "MapViewOfFile failed!");
    EXPECT_EQ(withMessage.SystemError(), 5);
    // No text for the code: the message stays as it was.
    EXPECT_STREQ(SystemException(0xFFFFFFFFu, nullptr, nullptr).Message(), "Unknown exception");
    EXPECT_STREQ(io::IOException(32u).Message(),
        "The process cannot access the file because it is being used by another process.\r\n");
}

TEST(QuorbExceptions, SubjectsAreTheRaisersPointers)
{
    static const char key[] = "width";
    const NotFoundException notFound(key, "missing");
    EXPECT_EQ(notFound.NotFound(), key);
    const NotFoundException copy(notFound);
    EXPECT_EQ(copy.NotFound(), key);
    static const char path[] = "/tmp/x";
    EXPECT_EQ(io::FileException(path).FilePath(), path);
    EXPECT_EQ(ArgumentException(key).ArgumentName(), key);
}

template <class Handler, class Thrown>
bool CaughtAs(const Thrown& thrown)
{
    try {
        thrown.Rethrow();
    } catch (const Handler&) {
        return true;
    } catch (...) {
        return false;
    }
    return false;
}

TEST(QuorbExceptions, HandlersFollowTheInterfaceTree)
{
    const nio::BufferOverflowException overflow("Put error!");
    EXPECT_TRUE(CaughtAs<nio::IBufferException>(overflow));
    EXPECT_TRUE(CaughtAs<ISystemException>(overflow));
    EXPECT_TRUE(CaughtAs<Exception>(overflow));
    EXPECT_FALSE(CaughtAs<SystemException>(overflow));

    const io::FileException file("p");
    EXPECT_TRUE(CaughtAs<io::IIOException>(file));
    EXPECT_FALSE(CaughtAs<io::IOException>(file));

    const ObjectDisposedException disposed;
    EXPECT_TRUE(CaughtAs<IInvalidOperationException>(disposed));
    EXPECT_FALSE(CaughtAs<InvalidOperationException>(disposed));

    const NotFoundException notFound("k");
    EXPECT_TRUE(CaughtAs<INotFoundException>(notFound));
    // Rethrow is not virtual: through a SystemException reference a SystemException is thrown.
    EXPECT_FALSE(CaughtAs<INotFoundException>(static_cast<const SystemException&>(notFound)));

    EXPECT_FALSE(CaughtAs<std::exception>(SystemException()));
    EXPECT_TRUE(CaughtAs<IInterface>(SystemException()));
}

TEST(QuorbExceptions, CloneKeepsClassAndState)
{
    static const char key[] = "key";
    const ArgumentNullException original(key, "was null");
    std::unique_ptr<ICloneable> clone(original.Clone());
    auto* typed = dynamic_cast<ArgumentNullException*>(clone.get());
    ASSERT_NE(typed, nullptr);
    EXPECT_STREQ(typed->Message(), "was null");
    EXPECT_EQ(typed->ArgumentName(), key);
    EXPECT_EQ(typed->QueryRurorInterface("IException"), nullptr);
}

TEST(QuorbExceptions, InnerExceptionIsAnOwnedCopy)
{
    SystemException outer;
    {
        const io::FileNotFoundException inner("a.txt", "gone");
        outer = SystemException("outer", &inner);
    }
    ASSERT_NE(outer.InnerException(), nullptr);
    EXPECT_STREQ(outer.InnerException()->Message(), "gone");
    SystemException& self = outer;
    outer = self;
    EXPECT_STREQ(outer.Message(), "outer");
    EXPECT_STREQ(outer.InnerException()->Message(), "gone");
}

TEST(QuorbExceptions, CaughtByInterfaceInAnotherLibrary)
{
    void* probe = dlopen((std::string(QEL_TEST_BIN_DIR) + "/quorb/quorb_catch_probe.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(probe, nullptr) << dlerror();
    auto catchIt = reinterpret_cast<const char* (*)(int)>(dlsym(probe, "quorb_probe_catch"));
    ASSERT_NE(catchIt, nullptr);
    EXPECT_STREQ(catchIt(0), "IArgumentOutOfRangeException:path:Invalid configfile path null");
    EXPECT_STREQ(catchIt(1), "IInvalidOperationException:Unknown exception");
    EXPECT_STREQ(catchIt(2), "ISystemException:Put error!");
    dlclose(probe);
}

} // namespace
