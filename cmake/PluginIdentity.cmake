# Who the instrument is, in every format and every package: its name, maker,
# version (the project's) and the ids and URIs hosts know it by. Set once
# here; plugin/PluginIdentity.h.in and formats/vst3/moduleinfo.json.in are
# configured from these.
set(CORVANE_NAME "Corvane")
set(CORVANE_VENDOR "Velmora")
set(CORVANE_DESCRIPTION "Monophonic bass synthesizer with a 16-step pattern sequencer")
set(CORVANE_CLAP_ID "com.velmora.corvane")
set(CORVANE_LV2_URI "https://velmora.example/plugins/corvane")
# VST3 class ids, as 32 hex digits (moduleinfo.json writes them so).
set(CORVANE_VST3_PROCESSOR_CID "8E3A51C247D94B1E9F0C6A3D21B7E584")
set(CORVANE_VST3_CONTROLLER_CID "3D7F92A6C1584E0BB26E1F974A05D8C3")

# A class id as the four 32-bit words C++ spells it in: <out>_WORDS.
function(corvane_cid_words cid out)
  set(words "")
  foreach(at 0 8 16 24)
    string(SUBSTRING ${cid} ${at} 8 word)
    list(APPEND words "0x${word}")
  endforeach()
  list(JOIN words ", " joined)
  set(${out}_WORDS ${joined} PARENT_SCOPE)
endfunction()
corvane_cid_words(${CORVANE_VST3_PROCESSOR_CID} CORVANE_VST3_PROCESSOR_CID)
corvane_cid_words(${CORVANE_VST3_CONTROLLER_CID} CORVANE_VST3_CONTROLLER_CID)
