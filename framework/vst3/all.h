#pragma once

// Every declaration of the VST 3 binary interface that this project uses.
#include "framework/vst3/audio_processor.h"
#include "framework/vst3/base.h"
#include "framework/vst3/bstream.h"
#include "framework/vst3/component.h"
#include "framework/vst3/context_menu.h"
#include "framework/vst3/edit_controller.h"
#include "framework/vst3/events.h"
#include "framework/vst3/host_application.h"
#include "framework/vst3/message.h"
#include "framework/vst3/midi_mapping.h"
#include "framework/vst3/parameter_changes.h"
#include "framework/vst3/plug_view.h"
#include "framework/vst3/plugin_factory.h"
#include "framework/vst3/process_context.h"
#include "framework/vst3/unit_info.h"
