#pragma once

// A fetch loop of one source against the scripted client, downloading into a temporary
// folder of the test's own.

#include "FetchLoop.h"
#include "ScriptedClient.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

class FetchFixture : public ::testing::Test {
protected:
    // name: a word for the folder; today and the picker's date of the run.
    FetchFixture(const std::string& name, pelmora::CivilDate today, pelmora::CivilDate pickerDate)
    {
        std::random_device random;
        temp = std::filesystem::temp_directory_path() / ("pelmora-" + name + "-test-" + std::to_string(random()));
        std::filesystem::create_directories(temp);
        settings.tempDir = (temp / "").string();
        settings.today = today;
        settings.pickerDate = pickerDate;
    }
    ~FetchFixture() override { std::filesystem::remove_all(temp); }

    void fetch(const pelmora::FetchSource& source, pelmora::RunHost& host)
    {
        pelmora::fetchLoop(source, host, scriptedClients(script, record), settings, update, convert);
    }
    bool exists(const std::string& name) const { return std::filesystem::exists(temp / name); }
    std::string path(const std::string& name) const { return (temp / name).string(); }

    std::filesystem::path temp;
    pelmora::FetchSettings settings;
    std::shared_ptr<ScriptedClient::Script> script = std::make_shared<ScriptedClient::Script>();
    std::shared_ptr<ScriptedClient::Record> record = std::make_shared<ScriptedClient::Record>();
    pelmora::WorkList update, convert;
};
