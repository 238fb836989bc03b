// varuroru: exact conversion between UTF-8 and twelve single-byte DOS and
// Windows code pages, and a guess of which one a file is in. Each
// Uint8Array a conversion returns is its own, possibly a view of a buffer
// up to a sixteenth larger.

/**
 * Compiles the WebAssembly module this package holds, once, on the first
 * call; every later call returns the same promise. Every other function
 * needs it done, and throws `Error("varuroru: call await ready() first")`
 * before. A page's Content-Security-Policy must allow `'wasm-unsafe-eval'`
 * in `script-src` (nothing else: no fetch, no eval).
 */
export function ready(): Promise<void>;

/** A code page's name: as the program's `-l` lists it. */
export type Encid = '437' | '775' | '808' | '850' | '852' | '857' | '858' | '866' | '1250' | '1252' | 'kam' | 'maz';

/**
 * UTF-8 (or a string, encoded as UTF-8 first) into the code page: the bytes
 * of `varuroru ENCID`. A character the page lacks is written as its escape,
 * `\u` and its code point in four (or more) capital hexadecimal digits; a
 * byte that can't start a UTF-8 sequence is written as `?`.
 * @throws RangeError "Unknown target encoding." for an encid not listed
 * @throws TypeError for an input that is neither a string nor a Uint8Array
 */
export function encode(input: string | Uint8Array, encid: Encid): Uint8Array;

/** `encode`, with what it had to escape and how many bytes were not UTF-8. */
export function encodeWithReport(input: string | Uint8Array, encid: Encid): { bytes: Uint8Array; report: Report };

export interface Report {
  /** Each character written as an escape, in the order of its first escape. */
  lacks: { codePoint: number; escape: string; count: number }[];
  /** The input's bytes that could not start a UTF-8 sequence, each written as `?`. */
  notUtf8: number;
}

/**
 * The code page's bytes as text: `varuroru -r ENCID`, escapes `\uXXXX`
 * turned back into their characters, read as a string (TextDecoder's
 * reading: an escape of a lone surrogate becomes U+FFFD).
 */
export function decode(bytes: Uint8Array, encid: Encid): string;

/** `decode` as the program writes it: UTF-8 bytes. */
export function decodeToBytes(bytes: Uint8Array, encid: Encid): Uint8Array;

/**
 * Which code page the bytes are text in: the answer of `varuroru-guess -a`.
 * It reads the first `guessReadLimit` bytes. `complete: false` says the
 * bytes are only the file's start, so a UTF-8 sequence cut at their end
 * still counts as UTF-8 (default `true`: the bytes are the whole file).
 */
export function guess(bytes: Uint8Array, options?: { complete?: boolean }): Guess;

export interface Guess {
  /**
   * What to read the bytes with: `"utf-8"`, an encid, `"unknown"` (bytes
   * above 0x7F that no page reads as text of a language the guess knows)
   * or, for kind `foreign`, the encoding's name as iconv spells it
   * (`"utf-16le"`, `"windows-1251"`, ...).
   */
  word: string;
  kind: 'empty' | 'ascii' | 'utf8' | 'codePage' | 'unknown' | 'foreign';
  /**
   * The pages, in groups that read the bytes alike, best first; in each,
   * the page to name for it first. Confidence 0..1 (in steps of 0.001);
   * the groups' add up to about 1.
   */
  groups: { pages: Encid[]; confidence: number }[];
  /** The guess may well be wrong: binary, or no reading much likelier than the rest. */
  lowConfidence: boolean;
  /** A NUL byte, or too many control bytes for text. */
  binary: boolean;
  /** The input went on past the bytes read: an ASCII answer holds only as far as they go. */
  partial: boolean;
}

/** How many bytes of a file's start the guess reads (1 MiB). */
export const guessReadLimit: number;

/**
 * The code pages, in the order of `varuroru -l`: each with its 128 code
 * points for the bytes 0x80..0xFF, as the conversions use them. A byte the
 * page leaves undefined has 0x3F (`?`), which `decode` writes for it; no
 * defined byte above 0x7F is a `?`.
 */
export function codePages(): { encid: Encid; description: string; codePoints: number[] }[];

/**
 * `encode` as a stream, for input of any size in bounded memory: its pieces
 * strings or UTF-8 bytes, a sequence (or a surrogate pair) split between
 * two pieces read as one; the output is what `encode` gives for the whole.
 */
export function encoder(encid: Encid): Encoder;

/**
 * The encoder's stream, and its `report`: once the stream has converted the
 * end of its input, what `encodeWithReport` reports for the whole input,
 * however it was cut. It stays pending while the stream is open, and for
 * good if the stream is aborted or fails.
 */
export interface Encoder extends TransformStream<Uint8Array | string, Uint8Array> {
  readonly report: Promise<Report>;
}

/** `decodeToBytes` as a stream; an escape split between pieces is read as one. */
export function decoder(encid: Encid): TransformStream<Uint8Array, Uint8Array>;

/**
 * A conversion with no stream, for a caller that keeps its own buffers:
 * `push(piece)` converts the piece at once, but for a sequence (or an
 * escape) it leaves cut short, which waits for the next, and keeps nothing
 * of it once it returns (its buffer may be filled again); `end()` converts
 * what waits as the input's end. The output goes to `write(bytes)`, in
 * pieces: each a view of the package's own memory, good only until `write`
 * returns (copy what you keep); a `write` that calls varuroru throws.
 * Each push costs a call into the module: push pieces of some KiB at least.
 * @throws Error "varuroru: the conversion has ended" for a push or end after end()
 */
export interface Pushed<Piece, Ending> {
  push(piece: Piece): void;
  end(): Ending;
}

/** `encoder` as a `Pushed`; `end()` gives the report of the whole input. */
export function pushEncoder(encid: Encid, write: (bytes: Uint8Array) => void): Pushed<Uint8Array | string, Report>;

/** `decoder` as a `Pushed`. */
export function pushDecoder(encid: Encid, write: (bytes: Uint8Array) => void): Pushed<Uint8Array, void>;

/**
 * Where an input may be split, for its two sides to be converted apart
 * (in two workers, say) and their results put together: given bytes of the
 * input that end at some place (a few dozen are plenty), the index in them
 * of a place where the two sides, converted apart, give the bytes of the
 * whole conversion, or -1 when these bytes show none.
 */
export function splitForEncoding(bytes: Uint8Array): number;

/** `splitForEncoding` for a conversion back from a code page. */
export function splitForDecoding(bytes: Uint8Array): number;
