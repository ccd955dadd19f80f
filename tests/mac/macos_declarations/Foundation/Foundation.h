// Declarations for the syntax check only (see ../README.md).
#pragma once

#include <stdint.h>

// As nullptr, nil converts to object and block pointers but not to integers, so nil passed for an
// NSInteger fails to compile.
#define nil nullptr
// Being one byte wide, BOOL keeps only the low eight bits of an integer. Storing modifierFlags &
// NSEventModifierFlagCommand, which is 1 << 20, would give 0, so compare with != 0 first.
typedef signed char BOOL;
// With Clang's own literal instead of a cast number, @YES is boxed through numberWithBool: and
// becomes a boolean NSNumber rather than a number 1.
#define YES __objc_yes
#define NO __objc_no
typedef long NSInteger;
typedef unsigned long NSUInteger;
typedef double CGFloat;
typedef double NSTimeInterval;

#define __API_AVAILABLE_PLATFORM_macos(x) macos, introduced = x
// The ## joins the prefix to the platform name only: API_AVAILABLE(macos(11.3)) becomes the macro
// above called with 11.3, and so availability(macos, introduced = 11.3). It takes one platform,
// and macos is the only one with a matching macro.
#define API_AVAILABLE(p) __attribute__((availability(__API_AVAILABLE_PLATFORM_##p)))

typedef struct CGPoint { CGFloat x; CGFloat y; } CGPoint;
typedef struct CGSize { CGFloat width; CGFloat height; } CGSize;
typedef struct CGRect { CGPoint origin; CGSize size; } CGRect;
// Plain aliases, so AppKit and Core Graphics rectangles can be passed for each other without
// conversion.
typedef CGPoint NSPoint;
typedef CGSize NSSize;
typedef CGRect NSRect;
static inline NSRect NSMakeRect(CGFloat x, CGFloat y, CGFloat w, CGFloat h)
{
  // The struct starts uninitialised, so all four fields have to be set. Negative sizes are kept as
  // given.
  NSRect r;
  r.origin.x = x;
  r.origin.y = y;
  r.size.width = w;
  r.size.height = h;
  return r;
}
extern const NSRect NSZeroRect;

// NSObject's description returns an NSString, whose interface derives from NSObject and so can
// only follow it.
@class NSString, NSDictionary, NSError, NSURL, NSData, NSArray;

// Protocols and classes have separate names, so this and the class NSObject can coexist. Protocols
// that adopt it let isEqual: be sent to an id of that protocol.
@protocol NSObject
- (BOOL)isEqual:(id)object;
@end

@protocol NSCopying
- (id)copyWithZone:(void*)zone;
@end

__attribute__((objc_root_class))
@interface NSObject <NSObject>
+ (instancetype)alloc;
+ (instancetype)new;
- (instancetype)init;
- (void)dealloc;
- (id)copy;
- (NSString*)description;
@end

@interface NSObject (NSKeyValueCoding)
- (void)setValue:(id)value forKey:(NSString*)key;
@end

@interface NSString : NSObject <NSCopying>
+ (instancetype)stringWithUTF8String:(const char*)text;
+ (instancetype)stringWithFormat:(NSString*)format, ... __attribute__((format(__NSString__, 1, 2)));
- (const char*)UTF8String;
@end

@interface NSNumber : NSObject <NSCopying>
+ (NSNumber*)numberWithBool:(BOOL)value;
@end

@interface NSArray<__covariant ObjectType> : NSObject <NSCopying>
+ (instancetype)arrayWithObjects:(const ObjectType[])objects count:(NSUInteger)count;
- (NSUInteger)count;
- (ObjectType)objectAtIndex:(NSUInteger)index;
// The literal @[a, b] is compiled into arrayWithObjects:count:, so that method must stay declared
// even where no code names it.
@end

@interface NSDictionary<__covariant KeyType, __covariant ObjectType> : NSObject <NSCopying>
+ (instancetype)dictionaryWithObjects:(const ObjectType[])objects forKeys:(const KeyType<NSCopying>[])keys count:(NSUInteger)count;
// The literal @{key: value} is compiled into the method above, which takes the objects before the
// keys. Keys must conform to NSCopying because the dictionary copies them.
@end

@interface NSData : NSObject <NSCopying>
+ (instancetype)dataWithContentsOfFile:(NSString*)path;
- (const void*)bytes;
- (NSUInteger)length;
// The pointer from bytes belongs to the data object and must not outlive it. An unreadable file
// gives nil instead of an object.
@end

@interface NSError : NSObject <NSCopying>
- (NSString*)domain;
- (NSInteger)code;
- (NSString*)localizedDescription;
@end

@interface NSException : NSObject <NSCopying>
- (NSString*)reason;
@end

@interface NSURL : NSObject <NSCopying>
+ (instancetype)URLWithString:(NSString*)string;
+ (NSURL*)fileURLWithPath:(NSString*)path;
+ (NSURL*)fileURLWithPath:(NSString*)path isDirectory:(BOOL)isDirectory;
- (NSString*)absoluteString;
- (NSString*)path;
@end

@interface NSURLRequest : NSObject <NSCopying>
- (NSURL*)URL;
@end

@interface NSURLResponse : NSObject <NSCopying>
- (NSURL*)URL;
- (NSString*)MIMEType;
@end

@interface NSHTTPURLResponse : NSURLResponse
- (instancetype)initWithURL:(NSURL*)url
                 statusCode:(NSInteger)statusCode
                HTTPVersion:(NSString*)HTTPVersion
               headerFields:(NSDictionary<NSString*, NSString*>*)headerFields;
@end

typedef NSUInteger NSJSONWritingOptions;
enum : NSUInteger {
  NSJSONWritingPrettyPrinted = 1,
};

// Ask isValidJSONObject: first: an object that JSON cannot express raises an exception in
// dataWithJSONObject: and does not come back through error.
@interface NSJSONSerialization : NSObject
+ (BOOL)isValidJSONObject:(id)object;
+ (NSData*)dataWithJSONObject:(id)object options:(NSJSONWritingOptions)options error:(NSError**)error;
@end

@interface NSUUID : NSObject <NSCopying>
+ (instancetype)UUID;
- (NSString*)UUIDString;
@end

@interface NSProcessInfo : NSObject
+ (NSProcessInfo*)processInfo;
- (NSString*)processName;
- (int)processIdentifier;
- (NSString*)operatingSystemVersionString;
@end

@interface NSFileManager : NSObject
+ (NSFileManager*)defaultManager;
- (BOOL)createDirectoryAtURL:(NSURL*)url
  withIntermediateDirectories:(BOOL)createIntermediates
                   attributes:(NSDictionary<NSString*, id>*)attributes
                        error:(NSError**)error;
@end

@interface NSDate : NSObject <NSCopying>
@end

@interface NSTimer : NSObject
+ (NSTimer*)timerWithTimeInterval:(NSTimeInterval)interval
                           target:(id)target
                         selector:(SEL)selector
                         userInfo:(id)userInfo
                          repeats:(BOOL)repeats;
- (void)invalidate;
// A timer made this way fires only after addTimer:forMode: has put it on a run loop. It retains
// its target until invalidate, so a target that owns its timer must invalidate it to be released.
@end

typedef NSString* NSRunLoopMode;
// Timers added in the common modes also fire while a menu or a mouse drag runs the loop in a
// tracking mode.
extern NSRunLoopMode const NSRunLoopCommonModes;

@interface NSRunLoop : NSObject
+ (NSRunLoop*)mainRunLoop;
- (void)addTimer:(NSTimer*)timer forMode:(NSRunLoopMode)mode;
@end

#ifdef __cplusplus
extern "C" {
#endif
// C linkage keeps the name unmangled. The attribute makes Clang check the arguments from the
// second on against the format, the first.
void NSLog(NSString* format, ...) __attribute__((format(__NSString__, 1, 2)));
NSString* NSTemporaryDirectory(void);
#ifdef __cplusplus
}
#endif
