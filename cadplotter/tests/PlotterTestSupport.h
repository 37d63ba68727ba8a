#pragma once
// A host session over the plug-in as built, with a scripted printer.
#include "Optimized_GDI_Plotter_Device.h"
#include "heidi/HostSession.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace plottertest {

inline const std::string kPlugIn = std::string(QEL_BIN_DIR) + "/qelgdi102.so";

struct Host {
    std::shared_ptr<heidi::ScriptedPrinter> printer = std::make_shared<heidi::ScriptedPrinter>();
    std::unique_ptr<heidi::HostSession> session;

    Host()
    {
        session = std::make_unique<heidi::HostSession>(printer);
        std::string error;
        EXPECT_TRUE(session->Load(kPlugIn, error)) << error;
    }
    Optimized_GDI_Plotter_Device& device() { return *static_cast<Optimized_GDI_Plotter_Device*>(session->device); }
};

} // namespace plottertest
