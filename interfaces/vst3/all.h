#pragma once

// Every declaration of the VST 3 binary interface that this project uses.
#include "interfaces/vst3/audio_processor.h"
#include "interfaces/vst3/base.h"
#include "interfaces/vst3/bstream.h"
#include "interfaces/vst3/component.h"
#include "interfaces/vst3/context_menu.h"
#include "interfaces/vst3/edit_controller.h"
#include "interfaces/vst3/events.h"
#include "interfaces/vst3/host_application.h"
#include "interfaces/vst3/message.h"
#include "interfaces/vst3/midi_mapping.h"
#include "interfaces/vst3/parameter_changes.h"
#include "interfaces/vst3/plug_view.h"
#include "interfaces/vst3/plugin_factory.h"
#include "interfaces/vst3/process_context.h"
#include "interfaces/vst3/unit_info.h"
