// A typed use of the package, which tsc --noEmit checks against its
// declarations as installed: each call as a user writes it, and the
// misuses the types must refuse, each marked as an expected error.
import {
  codePages, decode, decodeToBytes, decoder, encode, encodeWithReport, encoder, guess, guessReadLimit, pushDecoder,
  pushEncoder, ready, splitForDecoding, splitForEncoding, type Encid, type Encoder, type Guess, type Pushed, type Report,
} from 'varuroru';

export async function use(file: Uint8Array): Promise<string> {
  await ready();
  const bytes: Uint8Array = encode('Žluťoučký kůň', '852');
  const { bytes: same, report }: { bytes: Uint8Array; report: Report } = encodeWithReport(file, 'kam');
  const first: { codePoint: number; escape: string; count: number } | undefined = report.lacks[0];
  const count: number = report.notUtf8 + (first ? first.count : 0) + same.length;
  const text: string = decode(bytes, '852');
  const utf8: Uint8Array = decodeToBytes(bytes, '852');
  const answer: Guess = guess(file.subarray(0, guessReadLimit), { complete: file.length <= guessReadLimit });
  const kind: 'empty' | 'ascii' | 'utf8' | 'codePage' | 'unknown' | 'foreign' = answer.kind;
  const best: Encid[] = answer.groups[0].pages;
  const sure: number = answer.groups[0].confidence;
  const flags: boolean = answer.lowConfidence || answer.binary || answer.partial;
  const place: number = splitForEncoding(file.subarray(0, 64)) + splitForDecoding(bytes);
  const pages: Encid[] = codePages().map((page) => page.encid);
  const points: number[] = codePages()[0].codePoints;
  const descriptions: string[] = codePages().map((page) => page.description);
  const forward: TransformStream<Uint8Array | string, Uint8Array> = encoder(best[0]);
  const watched: Encoder = encoder('852');
  const text8 = new ReadableStream<string>({
    start(controller) {
      controller.enqueue('Žluťoučký kůň — 😀');
      controller.close();
    },
  });
  await text8.pipeThrough(watched).pipeTo(new WritableStream<Uint8Array>());
  const escaped: Report = await watched.report;
  const reverse: TransformStream<Uint8Array, Uint8Array> = decoder('866');
  const source = new ReadableStream<Uint8Array>({
    start(controller) {
      controller.enqueue(file);
      controller.close();
    },
  });
  await source.pipeThrough(reverse).pipeTo(new WritableStream<Uint8Array>());
  void forward;
  const kept: Uint8Array[] = [];
  const pushed: Pushed<Uint8Array | string, Report> = pushEncoder('852', (bytes: Uint8Array) => kept.push(bytes.slice()));
  pushed.push(file);
  pushed.push('Žluťoučký');
  const pushedReport: Report = pushed.end();
  const back = pushDecoder('852', (bytes) => kept.push(bytes.slice()));
  back.push(file);
  back.end();
  void pushedReport;
  return `${text}${utf8.length}${kind}${sure}${flags}${pages}${points}${descriptions}${count}${place}${answer.word}${escaped.notUtf8}`;
}

export function misuse(file: Uint8Array): void {
  // @ts-expect-error: an encid the registry lacks
  encode('text', 'cp852');
  // @ts-expect-error: a number is no input
  encode(42, '852');
  // @ts-expect-error: decode takes bytes, not a string
  decode('text', '852');
  // @ts-expect-error: no option of that name
  guess(file, { whole: true });
  // @ts-expect-error: a decoder takes bytes only
  const writer: WritableStreamDefaultWriter<string> = decoder('852').writable.getWriter();
  void writer;
  // @ts-expect-error: the guess's kinds are these six
  const kind: 'cp' = guess(file).kind;
  void kind;
  // @ts-expect-error: a decoder has no report
  void decoder('852').report;
  // @ts-expect-error: a pushed decoder takes bytes only
  pushDecoder('852', () => {}).push('text');
  // @ts-expect-error: a pushed conversion needs its write
  pushEncoder('852');
  // @ts-expect-error: a pushed decoder's end gives no report
  const none: Report = pushDecoder('852', () => {}).end();
  void none;
}
