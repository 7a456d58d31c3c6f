// brammolt-snapshot <folder> [scale]: writes PNG pictures of the plug-in window into the
// folder, at the given scale (1 by default; 2 shows the window as a high-density screen does).
//
// The processor runs in a throw-away HOME with one demo preset, so the user's own presets
// are neither read nor touched.

#include "editor/BrammoltEditor.h"
#include "plugin/BrammoltProcessor.h"

#include <cstdlib>
#include <iostream>

using namespace juce;

namespace
{
// A throw-away HOME for as long as the tool runs.
class ScratchHome
{
public:
    // getNonexistentChildFile picks an unused name in the temp folder, and setenv with overwrite
    // set to 1 replaces HOME for the whole process. Any code in this process that resolves paths
    // from HOME then sees the scratch folder.
    ScratchHome()
    {
        folder.createDirectory();
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }
    // Deletes the scratch folder, and the demo preset with it, when the tool ends.
    ~ScratchHome() { folder.deleteRecursively(); }

    File presetFile (const String& relativePath) const
    {
        return folder.getChildFile (".config/Audio/Presets/Quillfen/Brammolt").getChildFile (relativePath);
    }

private:
    File folder{
        File::getSpecialLocation (File::tempDirectory).getNonexistentChildFile ("brammolt-snapshot", {}, false)};
};

void writeDemoPreset (const File& file)
{
    XmlElement root ("BrammoltV2");
    const std::pair<const char*, const char*> values[] = {
        {"Rate", "1.6"},  {"Chaos", "0.55"},   {"Glitch Prob", "0.35"}, {"Reverse Prob", "0.3"}, {"DryWet", "0.7"},
        {"Drive", "2.5"}, {"Bit Depth", "10"}, {"SR Reduction", "3"},   {"Sync On", "1"},        {"Subdivision", "2"},
    };
    for (const auto& [id, value] : values)
    {
        auto* param = root.createNewChildElement ("PARAM");
        param->setAttribute ("id", id);
        param->setAttribute ("value", value);
    }
    // The preset's folders do not exist in a fresh scratch home, so they are made first.
    file.getParentDirectory().createDirectory();
    root.writeTo (file);
}

// A few seconds of a plucked, decaying tone with some noise: enough zero crossings and
// level changes for every window to hold a segment.
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

void runAudio (BrammoltProcessor& processor, double seconds)
{
    AudioBuffer<float> buffer (2, blockSize);
    MidiBuffer midi;
    // A fixed seed gives the same noise, and so the same pictures, on every run.
    Random random (7);
    // Only whole blocks are processed, so the count rounds up: 1.5 seconds is 72000 samples, which
    // takes 141 blocks or 72192 samples.
    const auto total = (int)(seconds * sampleRate);

    for (int done = 0; done < total; done += blockSize)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            const auto t = (double)(done + i) / sampleRate;
            const auto beat = std::fmod (t, 0.25);
            const auto envelope = std::exp (-beat * 3.0);
            // 4*(t - floor t) runs from 0 to 4 each second, so the pitch steps through 110, 165,
            // 220 and 275 Hz every quarter second while the envelope restarts.
            const auto tone = std::sin (MathConstants<double>::twoPi *
                                        (110.0 + 55.0 * std::floor (t * 4.0 - 4.0 * std::floor (t))) * t);
            const auto sample = (float)(0.9 * envelope * tone) + 0.03f * (random.nextFloat() - 0.5f);
            buffer.setSample (0, i, sample);
            buffer.setSample (1, i, 0.8f * sample);
        }
        processor.processBlock (buffer, midi);
    }
}

void tick (BrammoltEditor& editor, int times = 1)
{
    // Calls the timer callback directly, so the pictures do not wait on the message loop.
    for (int i = 0; i < times; ++i)
        editor.timerCallback();
}

bool writePicture (BrammoltEditor& editor, const File& folder, const String& name, float scale)
{
    const auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, scale);
    const auto file = folder.getChildFile (name + ".png");
    // FileOutputStream appends to an existing file, so an old picture is removed first.
    file.deleteFile();
    FileOutputStream stream (file);
    PNGImageFormat png;
    // The picture fails if the stream did not open or the PNG encoder failed, and the outcome is
    // both printed and returned.
    const auto written = stream.openedOk() && png.writeImageToStream (image, stream);
    std::cout << (written ? "wrote " : "could not write ") << file.getFullPathName() << '\n';
    return written;
}

void setParameter (BrammoltProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.apvts.getParameter (id);
    // convertTo0to1 turns the plain value into the normalised one that setValueNotifyingHost
    // expects.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}
} // namespace

int main (int argc, char** argv)
{
    // A scale that is not a number reads as 0 and fails the range check below.
    const auto scale = argc == 3 ? String (argv[2]).getFloatValue() : 1.0f;
    if (argc < 2 || argc > 3 || scale < 0.25f || scale > 8.0f)
    {
        std::cerr << "usage: brammolt-snapshot <output folder> [scale 0.25..8]\n";
        return 2;
    }

    const ScopedJuceInitialiser_GUI juce;
    const auto folder = File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    if (!folder.createDirectory())
    {
        std::cerr << "cannot create " << folder.getFullPathName() << '\n';
        return 1;
    }

    // Declared after the JUCE initialiser and before the processor's block, so the processor is
    // gone before the scratch folder is deleted.
    const ScratchHome home;
    writeDemoPreset (home.presetFile ("Factory/Demo Glitch.shd"));

    auto ok = true;
    {
        BrammoltProcessor processor;
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);

        // The editor the processor makes is cast to its own class so that the tool can call its
        // timer and menu handlers.
        auto editor = std::unique_ptr<BrammoltEditor> (dynamic_cast<BrammoltEditor*> (processor.createEditor()));
        tick (*editor);
        // writePicture runs before the &&, so every later picture is still attempted, and ok stays
        // false once any picture fails.
        ok = writePicture (*editor, folder, "01-fresh", scale) && ok;

        // Three seconds of audio, drained the way the window's timer does it (2048 a tick).
        runAudio (processor, 1.5);
        tick (*editor, 40);
        ok = writePicture (*editor, folder, "02-audio", scale) && ok;

        setParameter (processor, ParameterIds::chaos, 0.9f);
        tick (*editor);
        ok = writePicture (*editor, folder, "03-modified", scale) && ok;

        editor->handleMenuResult (2);
        tick (*editor);
        ok = writePicture (*editor, folder, "04-about", scale) && ok;
        // The panel is closed so that it does not cover the later pictures.
        editor->closeAboutPanel();

        setParameter (processor, ParameterIds::singleWin, 1.0f);
        runAudio (processor, 0.5);
        tick (*editor, 15);
        ok = writePicture (*editor, folder, "05-single-window", scale) && ok;

        // The editor is destroyed before the processor that made it, which goes at the end of this
        // block.
        editor.reset();
    }

    return ok ? 0 : 1;
}
