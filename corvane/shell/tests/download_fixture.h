#pragma once
// One download step's world: a private home folder, an empty quote store and scripted replies.
#include "StartupDownloads.h"
#include "scripted_server.h"
#include "shell_home.h"

void ResetQuoteStore();

struct Download {
    ShellHome home;
    ScriptedServer server;
    DownloadContext context;
    Download() {
        ResetQuoteStore();
        context.server = &server;
    }
};
