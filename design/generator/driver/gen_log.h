// The generation log ClientSourceDir + prefix + "C.LOG" that every job leaves
// and the builder reads back: its first line is "Code Generation ok." or
// "Errors during Code Generation.".
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "design/generator/driver/job.h"
#include "design/generator/driver/settings.h"

namespace generator {

inline constexpr std::string_view kLogOk = "Code Generation ok.";
inline constexpr std::string_view kLogErrors = "Errors during Code Generation.";

// Time of day as the log writes it ("14:03:07"), local time.
std::string LogTimeText(std::chrono::system_clock::time_point t);

// Whole seconds from `start` to `end` as the number-to-text conversion writes
// them (one blank before a number that is not negative).
std::string SecondsText(std::chrono::system_clock::time_point start, std::chrono::system_clock::time_point end);

// "Code generated for environment: " + client text + server text.
std::string EnvironmentLine(const GenerationSettings& settings);

// The headline and body of a successful job (the status lines follow when
// the log is written).
std::string SuccessLogText(const GenerationSettings& settings, const JobContext& job,
                           std::chrono::system_clock::time_point end);

// The headline and body of a failed job; an empty message stands for the
// unexpected failure that ends the run.
std::string FailureLogText(std::string_view message);

// Writes `log_text` + `status_lines` + CR LF as the file ClientSourceDir +
// prefix + "C.LOG", replacing a file of that name (found without regard to
// case) by an atomic rename. Returns an empty text, or the reason it failed.
std::string WriteGenLog(const GenerationSettings& settings, std::string_view prefix, std::string_view log_text,
                        std::string_view status_lines);

}  // namespace generator
