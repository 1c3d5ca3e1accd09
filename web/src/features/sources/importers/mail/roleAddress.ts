// Addresses that stand for a system, a room or a shared calendar rather than a person: no-reply
// senders, bounce handlers, and the addresses Google gives rooms and group calendars. Nobody
// meets them or writes to them, so they never become someone the user knows.

const ROLE_LOCAL_PART = /^(?:no|do[-_.]?not)[-_.]?reply\b|^(?:mailer[-_.]?daemon|postmaster|bounces?|notifications?|calendar[-_.]?notification)(?:$|[-+_.])/i;
const ROLE_DOMAIN = /(?:^|\.)calendar\.google\.com$/i;

export function isRoleAddress(address: string): boolean {
  const at = address.lastIndexOf("@");
  return ROLE_LOCAL_PART.test(address.slice(0, at)) || ROLE_DOMAIN.test(address.slice(at + 1));
}
