// "PF World Suite" 1 and 2: images a plug-in asks for and gives back, and
// the pixel format of an image; "PF Pixel Format Suite" 1 and 2: the
// formats an effect declares, and version 1's images and colours of a
// format.
#include <cstdio>
#include <cstring>

#include "headless_host/core/world.h"
#include "headless_host/host.h"
#include "headless_host/pixels/channels.h"
#include "headless_host/suites/host_function.h"
#include "headless_host/suites/host_suites.h"

namespace knotwell::host {

namespace {

template <CallName Name>
PF_Err GetPixelFormat(const PF_EffectWorld* world, PF_PixelFormat* format) {
    const CallVerdict verdict = Host::Active().calls().Enter(Name.value);
    if (verdict.error != PF_Err_NONE) return verdict.error;
    if (!format) return PF_Err_BAD_CALLBACK_PARAM;
    const auto known = PixelFormatOf(world);
    *format = known.value_or(PF_PixelFormat_INVALID);
    return known ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
}

// The host clears every image it makes: asking for none costs nothing.
template <CallName Name>
PF_Err NewWorld(PF_ProgPtr, A_long width, A_long height, PF_Boolean, PF_PixelFormat format, PF_EffectWorld* world) {
    Host& host = Host::Active();
    const CallVerdict verdict = host.calls().Enter(Name.value);
    if (verdict.error != PF_Err_NONE) return verdict.error;
    return host.worlds().New(width, height, format, world, Name.value);
}

// 8 bits a channel, or 16 when asked for deep pixels.
PF_Err NewWorldOfFlags(PF_ProgPtr effect_ref, A_long width, A_long height, PF_NewWorldFlags flags,
                       PF_EffectWorld* world) {
    const PF_PixelFormat format = (flags & PF_NewWorldFlag_DEEP_PIXELS) != 0 ? PF_PixelFormat_ARGB64
                                                                             : PF_PixelFormat_ARGB32;
    return NewWorld<"new_world">(effect_ref, width, height, 1, format, world);
}

// The formats are for hosts that pick one among several; this host renders
// in the depth the effect's flags allow, so they are taken and kept nowhere.
template <CallName Name, class Format>
PF_Err AddSupportedPixelFormat(PF_ProgPtr, Format) {
    return Host::Active().calls().Enter(Name.value).error;
}

template <CallName Name>
PF_Err ClearSupportedPixelFormats(PF_ProgPtr) {
    return Host::Active().calls().Enter(Name.value).error;
}

// Only the host's own three formats make images; any other is refused by
// its code, so the run says which.
bool IsHostFormat(PrPixelFormat format, const char* call) {
    if (BytesPerPixel(static_cast<PF_PixelFormat>(format)) != 0) return true;
    char code[16];
    std::snprintf(code, sizeof code, "0x%08lx", static_cast<unsigned long>(format));
    Host::Active().RecordRefusal(std::string(call) + ": pixel format " + code + " is not one this host makes");
    return false;
}

PF_Err NewWorldOfPixelFormat(PF_ProgPtr effect_ref, A_u_long width, A_u_long height, PF_NewWorldFlags,
                             PrPixelFormat format, PF_EffectWorld* world) {
    if (!IsHostFormat(format, "NewWorldOfPixelFormat")) {
        const CallVerdict verdict = Host::Active().calls().Enter("NewWorldOfPixelFormat");
        return verdict.error != PF_Err_NONE ? verdict.error : PF_Err_BAD_CALLBACK_PARAM;
    }
    return NewWorld<"NewWorldOfPixelFormat">(effect_ref, static_cast<A_long>(width), static_cast<A_long>(height), 1,
                                             static_cast<PF_PixelFormat>(format), world);
}

PF_Err GetPrPixelFormat(PF_EffectWorld* world, PrPixelFormat* format) {
    PF_PixelFormat known = PF_PixelFormat_INVALID;
    const PF_Err err = GetPixelFormat<"GetPixelFormat">(world, &known);
    if (format && err == PF_Err_NONE) *format = static_cast<PrPixelFormat>(known);
    return err;
}

// Fractions of a full channel; float keeps what is brighter than white.
template <class Pixel>
void StorePixel(float alpha, float red, float green, float blue, void* out) {
    const double max = kChannelMax<Pixel>;
    const Pixel pixel = PixelFrom<Pixel>({alpha * max, red * max, green * max, blue * max});
    std::memcpy(out, &pixel, sizeof pixel);
}

template <CallName Name>
PF_Err ConvertColor(PrPixelFormat format, float alpha, float red, float green, float blue, void* pixel_data) {
    const CallVerdict verdict = Host::Active().calls().Enter(Name.value);
    if (verdict.error != PF_Err_NONE) return verdict.error;
    if (!pixel_data || !IsHostFormat(format, Name.value)) return PF_Err_BAD_CALLBACK_PARAM;
    switch (format) {
        case PF_PixelFormat_ARGB64:
            StorePixel<PF_Pixel16>(alpha, red, green, blue, pixel_data);
            break;
        case PF_PixelFormat_ARGB128:
            StorePixel<PF_PixelFloat>(alpha, red, green, blue, pixel_data);
            break;
        default:
            StorePixel<PF_Pixel8>(alpha, red, green, blue, pixel_data);
    }
    return PF_Err_NONE;
}

// Opaque, as a video format's black and white are.
PF_Err GetBlack(PrPixelFormat format, void* pixel_data) {
    return ConvertColor<"GetBlackForPixelFormat">(format, 1, 0, 0, 0, pixel_data);
}

PF_Err GetWhite(PrPixelFormat format, void* pixel_data) {
    return ConvertColor<"GetWhiteForPixelFormat">(format, 1, 1, 1, 1, pixel_data);
}

template <CallName Name>
PF_Err DisposeWorld(PF_ProgPtr, PF_EffectWorld* world) {
    Host& host = Host::Active();
    const CallVerdict verdict = host.calls().Enter(Name.value);
    // Given back even when the call is made to fail: the plug-in did its part.
    const PF_Err err = host.worlds().Dispose(world, Name.value);
    return verdict.error != PF_Err_NONE ? verdict.error : err;
}

}  // namespace

const PF_WorldSuite1& WorldSuite1() {
    static const PF_WorldSuite1 suite{
        KNOTWELL_HOST_FUNCTION(new_world, NewWorldOfFlags),
        KNOTWELL_HOST_FUNCTION(dispose_world, DisposeWorld<"dispose_world">),
    };
    return suite;
}

const PF_WorldSuite2& WorldSuite() {
    static const PF_WorldSuite2 suite{
        KNOTWELL_HOST_FUNCTION(PF_NewWorld, NewWorld<"PF_NewWorld">),
        KNOTWELL_HOST_FUNCTION(PF_DisposeWorld, DisposeWorld<"PF_DisposeWorld">),
        KNOTWELL_HOST_FUNCTION(PF_GetPixelFormat, GetPixelFormat<"PF_GetPixelFormat">),
    };
    return suite;
}

const PF_PixelFormatSuite1& PixelFormatSuite1() {
    static const PF_PixelFormatSuite1 suite{
        KNOTWELL_HOST_FUNCTION(AddSupportedPixelFormat,
                               (AddSupportedPixelFormat<"AddSupportedPixelFormat", PrPixelFormat>)),
        KNOTWELL_HOST_FUNCTION(ClearSupportedPixelFormats, ClearSupportedPixelFormats<"ClearSupportedPixelFormats">),
        KNOTWELL_HOST_FUNCTION(NewWorldOfPixelFormat, NewWorldOfPixelFormat),
        KNOTWELL_HOST_FUNCTION(DisposeWorld, DisposeWorld<"DisposeWorld">),
        KNOTWELL_HOST_FUNCTION(GetPixelFormat, GetPrPixelFormat),
        KNOTWELL_HOST_FUNCTION(GetBlackForPixelFormat, GetBlack),
        KNOTWELL_HOST_FUNCTION(GetWhiteForPixelFormat, GetWhite),
        KNOTWELL_HOST_FUNCTION(ConvertColorToPixelFormattedData, ConvertColor<"ConvertColorToPixelFormattedData">),
    };
    return suite;
}

const PF_PixelFormatSuite2& PixelFormatSuite() {
    static const PF_PixelFormatSuite2 suite{
        KNOTWELL_HOST_FUNCTION(PF_AddSupportedPixelFormat,
                               (AddSupportedPixelFormat<"PF_AddSupportedPixelFormat", PF_PixelFormat>)),
        KNOTWELL_HOST_FUNCTION(PF_ClearSupportedPixelFormats,
                               ClearSupportedPixelFormats<"PF_ClearSupportedPixelFormats">),
    };
    return suite;
}

}  // namespace knotwell::host
