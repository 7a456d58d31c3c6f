/*
 * Turns the parsed options into render jobs without writing anything. Folder arguments expand into
 * their sorted audio files and repeats are dropped. The number of inputs left decides whether the
 * run is a batch, and that decides whether -o and --png name a file or a folder. Each job gets its
 * WAV path and an optional PNG path. One last pass refuses any path that is an input, an existing
 * folder or already claimed, and missing target folders are only listed for the caller to create.
 */
#include "RenderBatch.h"

#include "RenderError.h"

#include <algorithm>
#include <filesystem>
#include <map>

namespace
{
// The names a folder of loops gives; earlier results (NAME.brammolt.wav) are not inputs again.
juce::Array<juce::File> audioFilesIn (const juce::File& folder)
{
    juce::Array<juce::File> found;
    for (const auto& file :
         folder.findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::noCycles))
        if (file.hasFileExtension ("wav;aif;aiff;flac") && ! file.getFileName().endsWithIgnoreCase (".brammolt.wav"))
            found.add (file);

    // Natural order compares digit runs as numbers, so loop2 comes before loop10, and this order
    // becomes the order of the jobs.
    struct ByName
    {
        static int compareElements (const juce::File& a, const juce::File& b)
        {
            return a.getFileName().compareNatural (b.getFileName());
        }
    } order;
    found.sort (order);
    return found;
}

bool sameFile (const juce::File& a, const juce::File& b)
{
    // The error_code overload returns false instead of throwing, for example when either file does
    // not exist yet, so outputs that are not yet written match only by equal paths.
    std::error_code error;
    return a == b ||
           std::filesystem::equivalent (a.getFullPathName().toStdString(), b.getFullPathName().toStdString(), error);
}

// One spelling per place on disk, for files that may not exist yet.
std::string placeOf (const juce::File& file)
{
    std::error_code error;
    // weakly_canonical resolves the part of the path that exists and normalises the rest, so
    // out/../out/a.wav and out/a.wav give one key.
    const auto path = std::filesystem::weakly_canonical (file.getFullPathName().toStdString(), error);
    return error ? file.getFullPathName().toStdString() : path.string();
}

bool isFolderTarget (const PathArgument& target, bool isBatch)
{
    // In a batch every target is a folder, whatever the argument looked like.
    return target.namesFolder || target.file.isDirectory() || isBatch;
}

juce::File targetIn (const std::optional<PathArgument>& target, bool isBatch, const juce::String& name)
{
    return isFolderTarget (*target, isBatch) ? target->file.getChildFile (name) : target->file;
}
} // namespace

BatchPlan planBatch (const RenderOptions& options)
{
    BatchPlan plan;

    std::vector<juce::File> inputs;
    auto namedFolder = false;
    for (const auto& argument : options.inputs)
    {
        if (! argument.isDirectory())
        {
            // Plain files are kept as given, without the extension filter that a folder's contents
            // go through.
            inputs.push_back (argument);
            continue;
        }
        const auto found = audioFilesIn (argument);
        if (found.isEmpty())
            throw RenderError ("input " + argument.getFullPathName() +
                               " is a folder with no WAV, AIFF or FLAC files in it");
        inputs.insert (inputs.end(), found.begin(), found.end());
        namedFolder = true;
    }

    // A file named twice (a folder and a wildcard over it) is rendered once.
    std::vector<juce::File> unique;
    for (const auto& input : inputs)
        if (std::none_of (unique.begin(), unique.end(), [&] (const juce::File& seen) { return sameFile (seen, input); }))
            unique.push_back (input);
    inputs = unique;

    // One file alone is not a batch, but one folder is, even if it holds a single file, and two
    // files are.
    plan.isBatch = namedFolder || inputs.size() > 1;
    for (const auto& [target, option] : { std::pair { options.output, "-o" }, std::pair { options.png, "--png" } })
    {
        if (! target.has_value())
            continue;
        if (plan.isBatch && target->file.existsAsFile())
            throw RenderError (juce::String (option) + " " + target->file.getFullPathName() +
                               " is a file; several inputs are written into a folder");
        // These folders are only listed here, because creating them now would write to disk before
        // the clash checks below have passed.
        if (isFolderTarget (*target, plan.isBatch) && ! target->file.isDirectory())
            plan.foldersToCreate.push_back (target->file);
    }

    const auto addJob = [&] (std::optional<juce::File> input)
    {
        // The demo job has no input, so its stem is fixed, and without -o its result lands in the
        // working folder.
        const auto stem = input.has_value() ? input->getFileNameWithoutExtension() : juce::String ("brammolt-demo");
        RenderJob job { input, {}, {} };
        if (options.output.has_value())
            job.output = targetIn (options.output, plan.isBatch, stem + ".wav");
        else if (input.has_value())
            job.output = input->getSiblingFile (stem + ".brammolt.wav");
        else
            job.output = juce::File::getCurrentWorkingDirectory().getChildFile (stem + ".wav");
        if (options.png.has_value())
            job.png = targetIn (options.png, plan.isBatch, stem + ".png");
        plan.jobs.push_back (job);
    };
    if (inputs.empty())
        addJob (std::nullopt);
    for (const auto& input : inputs)
        addJob (input);

    std::map<std::string, juce::File> claimed; // place on disk -> the input (or demo) writing there
    for (const auto& job : plan.jobs)
    {
        const auto source = job.input.value_or (juce::File());
        for (const auto& target : { std::optional (job.output), job.png })
        {
            if (! target.has_value())
                continue;
            // Each target is checked against every input, not only its own, so one file's result
            // cannot replace another file's source.
            for (const auto& input : inputs)
                if (sameFile (*target, input))
                    throw RenderError ("refusing to overwrite the input " + input.getFullPathName());
            if (target->isDirectory())
                throw RenderError ("cannot write " + target->getFullPathName() + ": it is a folder");

            // The key is the normalised place, so two spellings of one path clash, and earlier
            // points at whoever claimed it first. With -o out, a/x.wav and b/x.flac both give
            // out/x.wav and fail here.
            const auto [earlier, isNew] = claimed.emplace (placeOf (*target), source);
            // The demo's source is an empty File for both of its targets, so equal sources mean
            // that one job's WAV and PNG collided.
            if (! isNew)
                throw RenderError (
                    "refusing to write two results to " + target->getFullPathName() +
                    (earlier->second == source ? juce::String (" (--png and the WAV)")
                                               : " (from " + earlier->second.getFileName() + " and " +
                                                     source.getFileName() + ")"));
        }
    }
    return plan;
}
