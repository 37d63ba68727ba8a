// A library of its own that catches the framework's exceptions by interface: the throw happens
// in the framework library, the handler lives here.
#include <string>

#include "quorb/Exceptions.h"
#include "quorb/config/ConfigurationView.h"

extern "C" __attribute__((visibility("default"))) const char* quorb_probe_catch(int which)
{
    static std::string caught;
    try {
        switch (which) {
        case 0:
            // Thrown inside the framework library.
            quorb::config::Configurator::CreateConfigurationFromFile(nullptr, -1,
                quorb::factory_strategy_plain, false);
            break;
        case 1:
            quorb::ObjectDisposedException().Rethrow();
            break;
        default:
            quorb::nio::BufferOverflowException("Put error!").Rethrow();
        }
        caught = "nothing";
    } catch (const quorb::IArgumentOutOfRangeException& error) {
        caught = std::string("IArgumentOutOfRangeException:") + error.ArgumentName() + ":" + error.Message();
    } catch (const quorb::IInvalidOperationException& error) {
        caught = std::string("IInvalidOperationException:") + error.Message();
    } catch (const quorb::ISystemException& error) {
        caught = std::string("ISystemException:") + error.Message();
    }
    return caught.c_str();
}
