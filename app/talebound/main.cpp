/*
 * Parses the command line, then runs the game unless parsing already settled the exit code.
 */
#include "app/talebound/AppOptions.h"
#include "app/talebound/GameApp.h"

int main(int argc, char** argv) {
    auto parsed = talebound::ParseAppOptions(argc, argv);
    if (!parsed.options) {
        return parsed.exitCode;
    }
    talebound::GameApp app(*parsed.options);
    return app.Run();
}
