#pragma once
// A host session over the plug-in as built, with a scripted printer.
#include "Optimized_GDI_Plotter_Device.h"
#include "heidi/HostSession.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace plottertest {

inline const std::string kPlugIn = std::string(QEL_BIN_DIR) + "/qelgdi102.so";

// Each host loads its own copy of the plug-in, so that the module's paper state starts afresh.
struct Host {
    std::shared_ptr<heidi::ScriptedPrinter> printer = std::make_shared<heidi::ScriptedPrinter>();
    std::unique_ptr<heidi::HostSession> session;
    std::filesystem::path folder;

    Host()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qelgdi-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            folder = pattern;
        std::filesystem::copy_file(kPlugIn, folder / "qelgdi102.so");
        session = std::make_unique<heidi::HostSession>(printer);
        std::string error;
        EXPECT_TRUE(session->Load((folder / "qelgdi102.so").string(), error)) << error;
    }
    ~Host()
    {
        session.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    Optimized_GDI_Plotter_Device& device() { return *static_cast<Optimized_GDI_Plotter_Device*>(session->device); }
};

} // namespace plottertest
